/*
 * Reads minisign public-key and signature texts into fixed-size arrays and checks files with
 * OpenSSL's Ed25519. The parsers check only line shape, base64 and byte counts; key ids are
 * compared, and signatures checked, only in verify_minisign, which runs the file signature before
 * the global one so that each failure gets its own message. Key problems are reported as config
 * errors, signature problems as UpdateFailed.
 */
#include "update/minisign.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "checksum/base64.hpp"

namespace zavlin {
namespace {

constexpr std::string_view k_untrusted_prefix = "untrusted comment: ";
constexpr std::string_view k_trusted_prefix = "trusted comment: ";

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

CoreError refused(std::string text) {
    return CoreError::UpdateFailed{std::move(text)};
}
// The lines of a small text file: "\r\n" or "\n" ends a line, and empty lines at the end are
// dropped.
std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // Worked: "a\r\nb\n\n" yields "a", "b" and "", and the trailing empty line is then dropped;
    // text with no final "\n" still gives its last line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Copies exactly N bytes from the start of `from`, which must hold at least N; each caller passes
// a substring whose size the parser has already checked.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<unsigned char, N>& to) {
    std::memcpy(to.data(), from.data(), N);
}

bool ed25519_verifies(const std::array<unsigned char, 32>& key,
                      std::span<const unsigned char> signature, std::string_view message) {
    const std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> context(EVP_MD_CTX_new());
    if (!pkey || !context) return false;
    // Ed25519 takes no separate digest, so Init gets a null one and the check is the one-shot
    // EVP_DigestVerify over the whole message.
    return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

// The BLAKE2b-512 digest of `content`; none when libcrypto fails.
std::optional<std::string> blake2b512(std::string_view content) {
    // The buffer starts at the largest digest size and is cut to the 64 bytes BLAKE2b-512 gives;
    // any other length counts as failure.
    std::string digest(EVP_MAX_MD_SIZE, '\0');
    unsigned length = 0;
    if (EVP_Digest(content.data(), content.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, EVP_blake2b512(), nullptr) != 1 ||
        length != 64) {
        return std::nullopt;
    }
    digest.resize(length);
    return digest;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file) {
    const auto invalid = [](std::string_view reason) {
        return config_error(fmt::format("the update key of this build is not valid: {}", reason));
    };
    // Trims spaces, tabs and line ends on both sides; all-whitespace input gives an empty view to
    // decode.
    const auto first = base64_file.find_first_not_of(" \t\r\n");
    const auto last = base64_file.find_last_not_of(" \t\r\n");
    const auto file = base64_decode(first == std::string_view::npos
                                        ? std::string_view{}
                                        : base64_file.substr(first, last - first + 1));
    if (!file) return invalid("it is not base64 text");
    const auto lines = text_lines(*file);
    // The setting must decode to a file of exactly two lines once trailing empty lines are
    // dropped.
    if (lines.size() != 2 || !lines[0].starts_with(k_untrusted_prefix)) {
        return invalid("it does not encode a minisign public-key file");
    }
    const auto key_line = base64_decode(lines[1]);
    if (!key_line || key_line->size() != 42) {
        return invalid("its key line is not the base64 text of a minisign key");
    }
    if (!key_line->starts_with("Ed")) return invalid("it is not an Ed25519 key");
    MinisignPublicKey key;
    // Key line layout: bytes 0-1 algorithm, 2-9 key id, 10-41 public key.
    copy_bytes(std::string_view(*key_line).substr(2, 8), key.key_id);
    copy_bytes(std::string_view(*key_line).substr(10, 32), key.key);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    const auto invalid = [](std::string_view reason) {
        return refused(fmt::format("the update's signature is not valid: {}", reason));
    };
    const auto lines = text_lines(text);
    // Exactly four lines, with the comment prefixes on the first and third; the untrusted
    // comment's text is never read.
    if (lines.size() != 4 || !lines[0].starts_with(k_untrusted_prefix) ||
        !lines[2].starts_with(k_trusted_prefix)) {
        return invalid("it is not the text of a minisign signature file");
    }
    const auto signature_line = base64_decode(lines[1]);
    if (!signature_line || signature_line->size() != 74) {
        return invalid("its signature line is not the base64 text of a minisign signature");
    }
    const auto global_line = base64_decode(lines[3]);
    if (!global_line || global_line->size() != 64) {
        return invalid("its last line is not the base64 text of a global signature");
    }
    MinisignSignature signature;
    // "ED" means the file signature covers the BLAKE2b-512 digest and "Ed" the raw bytes; the
    // comparison is case-sensitive.
    const std::string_view algorithm = std::string_view(*signature_line).substr(0, 2);
    if (algorithm == "ED") {
        signature.algorithm = MinisignSignature::Algorithm::ed25519_blake2b;
    } else if (algorithm == "Ed") {
        signature.algorithm = MinisignSignature::Algorithm::ed25519;
    } else {
        return invalid("its algorithm is neither Ed25519 nor Ed25519 over BLAKE2b-512");
    }
    // Signature line layout: 2 algorithm bytes, 8 key id bytes and 64 signature bytes, which the
    // size check of 74 guarantees.
    copy_bytes(std::string_view(*signature_line).substr(2, 8), signature.key_id);
    copy_bytes(std::string_view(*signature_line).substr(10, 64), signature.signature);
    // The trusted comment is kept without its prefix; text_lines already removed the line end.
    signature.trusted_comment = std::string(lines[2].substr(k_trusted_prefix.size()));
    copy_bytes(*global_line, signature.global_signature);
    return signature;
}

std::string minisign_key_id_text(const MinisignKeyId& key_id) {
    std::uint64_t value = 0;
    // Bytes are folded from the last to the first, so the first byte ends up lowest: {0x01, 0, 0,
    // 0, 0, 0, 0, 0} gives "0000000000000001".
    for (auto byte = key_id.rbegin(); byte != key_id.rend(); ++byte) value = (value << 8) | *byte;
    return fmt::format("{:016X}", value);
}

Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view content) {
    // The id check comes first, so a signature made by another key gets a message naming both ids
    // rather than a bare verification failure.
    if (signature.key_id != key.key_id) {
        return refused(fmt::format(
            "the update is signed with the key {}, but this build trusts only the key {}",
            minisign_key_id_text(signature.key_id), minisign_key_id_text(key.key_id)));
    }
    // The file signature covers the BLAKE2b-512 digest of the content, or the content itself.
    std::optional<std::string> digest;
    if (signature.algorithm == MinisignSignature::Algorithm::ed25519_blake2b) {
        digest = blake2b512(content);
        if (!digest) return refused("the update could not be hashed");
    }
    if (!ed25519_verifies(key.key, signature.signature, digest ? *digest : content)) {
        return refused(
            "the update's signature does not verify: the download is damaged or was altered");
    }
    // The global signature covers the 64 file-signature bytes followed by the trusted comment, so
    // editing the comment fails here even when the file check passed.
    std::string covered(reinterpret_cast<const char*>(signature.signature.data()),
                        signature.signature.size());
    covered += signature.trusted_comment;
    if (!ed25519_verifies(key.key, signature.global_signature, covered)) {
        return refused(
            "the trusted comment of the update's signature does not verify: the signature was "
            "altered");
    }
    return {};
}

}  // namespace zavlin
