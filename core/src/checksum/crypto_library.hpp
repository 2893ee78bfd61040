#pragma once
// OpenSSL's libcrypto, opened on the first digest rather than linked: the commands that never
// verify a download do not pay its loading at start-up.

#include <openssl/evp.h>

#include <string>

#include "util/expected.hpp"

namespace zavlin {

// The libcrypto functions this folder calls.
struct CryptoLibrary {
    decltype(&::EVP_MD_CTX_new) md_ctx_new = nullptr;
    decltype(&::EVP_MD_CTX_free) md_ctx_free = nullptr;
    decltype(&::EVP_DigestInit_ex) digest_init = nullptr;
    decltype(&::EVP_DigestUpdate) digest_update = nullptr;
    decltype(&::EVP_DigestFinal_ex) digest_final = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_sha512) sha512 = nullptr;
};

// libcrypto, loaded by the first call from any thread; otherwise the text naming the library and
// why it could not be loaded. Every call gives the first call's answer.
const Expected<CryptoLibrary, std::string>& load_crypto();

}  // namespace zavlin
