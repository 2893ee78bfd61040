#include "checksum/crypto_library.hpp"

#include "util/shared_library.hpp"

namespace zavlin {
namespace {

Expected<CryptoLibrary, std::string> open_crypto() {
    auto library = SharedLibrary::open(ZAVLIN_CRYPTO_LIBRARY);
    if (!library) return Unexpected(std::move(library).error());
    CryptoLibrary f;
    std::string error;
    const auto bind = [&](auto*& function, const char* symbol) {
        return library->bind(function, symbol, error);
    };
    const bool bound =
        bind(f.md_ctx_new, "EVP_MD_CTX_new") && bind(f.md_ctx_free, "EVP_MD_CTX_free") &&
        bind(f.digest_init, "EVP_DigestInit_ex") && bind(f.digest_update, "EVP_DigestUpdate") &&
        bind(f.digest_final, "EVP_DigestFinal_ex") && bind(f.sha256, "EVP_sha256") &&
        bind(f.sha512, "EVP_sha512");
    if (!bound) return Unexpected(std::move(error));
    return f;
}

}  // namespace

const Expected<CryptoLibrary, std::string>& load_crypto() {
    static const Expected<CryptoLibrary, std::string> library = open_crypto();
    return library;
}

}  // namespace zavlin
