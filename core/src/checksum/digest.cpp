/*
 * Hashes bytes with SHA-256 or SHA-512 through the lazily loaded libcrypto. A Hasher holds one
 * digest context behind a void pointer, together with a failed flag. Once that flag is set, update
 * ignores its input and finish returns an empty vector, which callers read as failure. file_digest
 * first checks that the library loads, then streams a file through a Hasher in fixed-size chunks,
 * and sha256_file_hex turns the resulting digest into lowercase hex.
 */
#include "checksum/digest.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "checksum/crypto_library.hpp"
#include "error/try.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

EVP_MD_CTX* as_context(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

// The loaded library; only for a Hasher that holds a context, which proves it is loaded.
const CryptoLibrary& crypto() {
    return *load_crypto();
}

const EVP_MD* evp_of(const CryptoLibrary& f, DigestAlgorithm algorithm) {
    return algorithm == DigestAlgorithm::Sha512 ? f.sha512() : f.sha256();
}

}  // namespace

// If the library will not load, the hasher is marked failed before any context exists. A context
// that was created but could not be initialised is still kept, so the destructor frees it.
Hasher::Hasher(DigestAlgorithm algorithm) {
    const auto& library = load_crypto();
    if (!library) {
        m_failed = true;
        return;
    }
    EVP_MD_CTX* context = library->md_ctx_new();
    m_context = context;
    m_failed = context == nullptr ||
               library->digest_init(context, evp_of(*library, algorithm), nullptr) != 1;
}

Hasher::~Hasher() {
    if (m_context != nullptr) crypto().md_ctx_free(as_context(m_context));
}

// The moved-from hasher is left with no context and marked failed, so using it does nothing and
// its destructor frees nothing.
Hasher::Hasher(Hasher&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr)),
      m_failed(std::exchange(other.m_failed, true)) {}

Hasher& Hasher::operator=(Hasher&& other) noexcept {
    if (this != &other) {
        if (m_context != nullptr) crypto().md_ctx_free(as_context(m_context));
        m_context = std::exchange(other.m_context, nullptr);
        m_failed = std::exchange(other.m_failed, true);
    }
    return *this;
}

void Hasher::update(std::span<const unsigned char> bytes) {
    if (m_failed || bytes.empty()) return;
    if (crypto().digest_update(as_context(m_context), bytes.data(), bytes.size()) != 1)
        m_failed = true;
}

void Hasher::update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::vector<unsigned char> Hasher::finish() {
    if (m_failed) return {};
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // This is set before the final call, so a second finish or a later update returns early
    // instead of touching a finished context.
    m_failed = true;  // a context cannot be finished twice
    if (crypto().digest_final(as_context(m_context), digest.data(), &length) != 1) return {};
    // The buffer has the largest size any digest can have and is cut to what the algorithm
    // actually wrote: 32 bytes for SHA-256, 64 for SHA-512.
    digest.resize(length);
    return digest;
}

Result<void> digests_available() {
    const auto& library = load_crypto();
    if (!library) {
        return CoreError::PlainIo{
            IoError{std::make_error_code(std::errc::not_supported), library.error()}};
    }
    return {};
}

std::string to_hex(std::span<const unsigned char> bytes) {
    static constexpr char k_digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high nibble comes first, so the byte 0xa5 becomes "a5".
        text += k_digits[byte >> 4];
        text += k_digits[byte & 0x0f];
    }
    return text;
}

Result<std::vector<unsigned char>> file_digest(const std::filesystem::path& file,
                                               DigestAlgorithm algorithm) {
    // This check comes first so that a missing library is reported as not supported, with its
    // reason, rather than as a digest that could not be computed.
    ZV_TRY(digests_available());
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return io_error_at_errno(file);
    Hasher hasher(algorithm);
    std::vector<unsigned char> buffer(k_digest_chunk_size);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            // A read interrupted by a signal is retried. A read of zero bytes means end of file,
            // so an empty file still yields the digest of empty input.
            if (errno == EINTR) continue;
            return io_error_at(file, IoError::from_errno(errno));
        }
        if (n == 0) break;
        hasher.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    std::vector<unsigned char> digest = hasher.finish();
    if (digest.empty()) {
        return io_error_at(file, IoError{std::make_error_code(std::errc::io_error),
                                         "the digest could not be computed"});
    }
    return digest;
}

Result<std::string> sha256_file_hex(const std::filesystem::path& file) {
    auto digest = file_digest(file, DigestAlgorithm::Sha256);
    if (!digest) return std::move(digest).error();
    return to_hex(*digest);
}

}  // namespace zavlin
