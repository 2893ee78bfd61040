/*
 * Binds the libcrypto digest functions by name into a CryptoLibrary once, then keeps that outcome,
 * failure included, for every later call.
 */
#include "checksum/crypto_library.hpp"

#include "util/shared_library.hpp"

namespace zavlin {
namespace {

Expected<CryptoLibrary, std::string> open_crypto() {
    return SharedLibrary::open_table<CryptoLibrary>(
        ZAVLIN_CRYPTO_LIBRARY, [](CryptoLibrary& f, const auto& bind) {
            // The && chain stops binding at the first symbol that cannot be bound.
            return bind(f.md_ctx_new, "EVP_MD_CTX_new") && bind(f.md_ctx_free, "EVP_MD_CTX_free") &&
                   bind(f.digest_init, "EVP_DigestInit_ex") &&
                   bind(f.digest_update, "EVP_DigestUpdate") &&
                   bind(f.digest_final, "EVP_DigestFinal_ex") && bind(f.sha256, "EVP_sha256") &&
                   bind(f.sha512, "EVP_sha512");
        });
}

}  // namespace

const Expected<CryptoLibrary, std::string>& load_crypto() {
    // A function-local static is initialised only once, even when several threads call for the
    // first time at the same moment.
    static const Expected<CryptoLibrary, std::string> library = open_crypto();
    return library;
}

}  // namespace zavlin
