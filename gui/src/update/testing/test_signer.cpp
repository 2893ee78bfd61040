/*
 * Makes a fresh Ed25519 key with OpenSSL and writes minisign-style public keys and signature files
 * for tests. The constructor generates the key and draws a random 8-byte key id.
 * public_key_setting base64-encodes "Ed", the id and the 32-byte public key, puts that in a
 * two-line file and base64-encodes the file again. sign signs the data or its BLAKE2b-512 digest,
 * then signs that signature with the trusted comment appended to give the global signature.
 */
#include "update/testing/test_signer.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <span>
#include <stdexcept>

#include "checksum/base64.hpp"

namespace zavlin::test_support {
namespace {

EVP_PKEY* as_key(const std::shared_ptr<void>& key) {
    return static_cast<EVP_PKEY*>(key.get());
}

std::string blake2b512(std::string_view data) {
    std::string digest(64, '\0');
    unsigned length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok =
        EVP_DigestInit_ex(context, EVP_blake2b512(), nullptr) == 1 &&
        EVP_DigestUpdate(context, data.data(), data.size()) == 1 &&
        EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok || length != 64) throw std::runtime_error("BLAKE2b-512 failed");
    return digest;
}

std::string bytes_text(std::span<const unsigned char> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string base64_text(std::string_view text) {
    return base64_encode(
        std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

TestSigner::TestSigner() {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (key == nullptr) throw std::runtime_error("Ed25519 key generation failed");
    // The shared_ptr owns the key before the export calls, so a throw below still frees it.
    m_key = std::shared_ptr<void>(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
    // length starts at the buffer size, 32, and receives the number of bytes actually written.
    std::size_t length = m_public.size();
    if (EVP_PKEY_get_raw_public_key(key, m_public.data(), &length) != 1 ||
        RAND_bytes(m_key_id.data(), static_cast<int>(m_key_id.size())) != 1) {
        throw std::runtime_error("Ed25519 key export failed");
    }
}

std::string TestSigner::public_key_setting() const {
    const std::string key_line = base64_text("Ed" + bytes_text(m_key_id) + bytes_text(m_public));
    return base64_text("untrusted comment: minisign public key for tests\n" + key_line + "\n");
}

std::string TestSigner::sign(std::string_view data, std::string_view trusted_comment,
                             Mode mode) const {
    const bool prehashed = mode == Mode::prehashed;
    // In prehashed mode the 64-byte digest is signed instead of the data; this first signature is
    // reused inside the global one.
    const std::string signature = ed25519_sign(prehashed ? blake2b512(data) : std::string(data));
    // The global signature covers the 64 raw signature bytes followed by the trusted comment,
    // which binds the comment to this signature.
    const std::string global = ed25519_sign(signature + std::string(trusted_comment));
    return "untrusted comment: signature from a test key\n" +
           base64_text((prehashed ? "ED" : "Ed") + bytes_text(m_key_id) + signature) + "\n" +
           "trusted comment: " + std::string(trusted_comment) + "\n" + base64_text(global) + "\n";
}

std::string TestSigner::ed25519_sign(std::string_view message) const {
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok =
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, as_key(m_key)) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    // An Ed25519 signature is 64 bytes; a failed step or any other length throws.
    if (!ok || length != 64) throw std::runtime_error("Ed25519 signing failed");
    return signature;
}

}  // namespace zavlin::test_support
