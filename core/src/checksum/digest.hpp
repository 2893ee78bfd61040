#pragma once
// SHA-256 and SHA-512 digests, fed incrementally or read from a file.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"

namespace zavlin {

enum class DigestAlgorithm { Sha256, Sha512 };

// Files are hashed through a buffer of this many bytes.
inline constexpr std::size_t k_digest_chunk_size = 128 * 1024;

// An incremental hash: feed bytes in any number of pieces, then take the digest once. Lets a
// download be hashed while it streams to disk.
class Hasher {
public:
    explicit Hasher(DigestAlgorithm algorithm);
    ~Hasher();
    Hasher(Hasher&& other) noexcept;
    Hasher& operator=(Hasher&& other) noexcept;
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void update(std::span<const unsigned char> bytes);
    void update(std::string_view bytes);
    // The digest of everything fed so far; empty when the crypto library failed. Call once.
    std::vector<unsigned char> finish();

private:
    void* m_context = nullptr;  // EVP_MD_CTX, kept opaque so OpenSSL stays out of this header
                                // (and non-null only when libcrypto is loaded)
    bool m_failed = false;
};

// Whether digests can be made: CoreError::PlainIo naming the crypto library and why it could not
// be loaded otherwise. A Hasher made without it gives no digest.
Result<void> digests_available();

// Lower-case hexadecimal text of the bytes.
std::string to_hex(std::span<const unsigned char> bytes);

// The digest of the whole file; CoreError::Io naming the file when it cannot be opened or read.
Result<std::vector<unsigned char>> file_digest(const std::filesystem::path& file,
                                               DigestAlgorithm algorithm);

// The SHA-256 of the whole file as 64 lower-case hexadecimal digits; errors as file_digest.
Result<std::string> sha256_file_hex(const std::filesystem::path& file);

}  // namespace zavlin
