#pragma once
// Release signing for tests: an Ed25519 key pair made on the spot with OpenSSL, writing public
// keys and signature files the way minisign does.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace zavlin::test_support {

class TestSigner {
public:
    enum class Mode {
        prehashed,  // "ED": the signature covers the BLAKE2b-512 digest of the data
        legacy,     // "Ed": the signature covers the data itself
    };

    // A new random key pair with a random key id.
    TestSigner();

    // The public-key setting: the base64 text of the two-line minisign public-key file.
    std::string public_key_setting() const;
    // The text of a minisign signature file for `data` with `trusted_comment`.
    std::string sign(std::string_view data, std::string_view trusted_comment,
                     Mode mode = Mode::prehashed) const;

private:
    std::string ed25519_sign(std::string_view message) const;

    std::shared_ptr<void> m_key;  // EVP_PKEY
    std::array<unsigned char, 8> m_key_id{};
    std::array<unsigned char, 32> m_public{};
};

// `text` as standard base64.
std::string base64_text(std::string_view text);

}  // namespace zavlin::test_support
