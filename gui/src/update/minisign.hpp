#pragma once
// Minisign public keys and signatures, and the check of a file against them.
//
// Public key setting: the base64 text of a whole minisign public-key file, which is two lines:
//
//     untrusted comment: <any text>
//     <base64 of 42 bytes>
//
// The 42 bytes are "Ed" (the algorithm, Ed25519), the 8-byte key id and the 32-byte Ed25519
// public key. A file made by `minisign -G` encodes to 152 characters.
//
// Signature file (`minisign -S`), four lines:
//
//     untrusted comment: <any text, not covered by any signature>
//     <base64 of 74 bytes: algorithm (2), key id (8), signature (64)>
//     trusted comment: <text>
//     <base64 of 64 bytes: the global signature>
//
// The algorithm is "ED" (the Ed25519 signature is over the BLAKE2b-512 digest of the file, what
// minisign writes by default) or "Ed" (over the file's bytes themselves). The global signature
// is an Ed25519 signature over the 64 signature bytes followed by the trusted comment's bytes
// (the text after "trusted comment: ", without the line end), so the trusted comment cannot be
// changed without the secret key. Lines may end in "\n" or "\r\n"; empty lines may follow.

#include <array>
#include <string>
#include <string_view>

#include "error/core_error.hpp"

namespace zavlin {

using MinisignKeyId = std::array<unsigned char, 8>;

struct MinisignPublicKey {
    MinisignKeyId key_id{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    enum class Algorithm { ed25519, ed25519_blake2b };

    Algorithm algorithm = Algorithm::ed25519_blake2b;
    MinisignKeyId key_id{};
    std::array<unsigned char, 64> signature{};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature{};
};

// The key of a public-key setting (surrounding whitespace ignored); CoreError::Config naming
// what is wrong with it.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_file);

// The signature of a signature file's text; CoreError::UpdateFailed naming what is wrong with it.
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// The key id as 16 upper-case hexadecimal digits: the 8 bytes read as a little-endian number,
// leading zeros kept (minisign's own comment lines drop them).
std::string minisign_key_id_text(const MinisignKeyId& key_id);

// Checks a file's `content` against `signature` with `key`: the key ids must match, the
// signature must verify over the content and the global signature over the trusted comment.
// CoreError::UpdateFailed saying which check failed.
Result<void> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                             std::string_view content);

}  // namespace zavlin
