/*
 * Checks a downloaded file against an integrity value "<algorithm>-<base64>": the text before the
 * first dash picks SHA-512 or SHA-256, file_digest hashes the file, and the base64 of that digest
 * must equal the rest of the value exactly.
 */
#include "checksum/integrity.hpp"

#include <fmt/format.h>

#include <string>

#include "checksum/base64.hpp"
#include "checksum/digest.hpp"

namespace zavlin {

Result<void> verify_integrity(const std::filesystem::path& file, std::string_view label,
                              std::string_view integrity) {
    // Only the first dash splits, so "sha1-hex-..." gives the algorithm "sha1" and is refused as
    // unsupported.
    const std::size_t dash = integrity.find('-');
    if (dash == std::string_view::npos) {
        return CoreError::Archive{std::string(label),
                                  fmt::format("malformed integrity value `{}`", integrity)};
    }
    const std::string_view algorithm = integrity.substr(0, dash);
    const std::string_view value = integrity.substr(dash + 1);

    DigestAlgorithm digest_algorithm;
    if (algorithm == "sha512") {
        digest_algorithm = DigestAlgorithm::Sha512;
    } else if (algorithm == "sha256") {
        digest_algorithm = DigestAlgorithm::Sha256;
    } else {
        return CoreError::Archive{std::string(label),
                                  fmt::format("unsupported integrity algorithm `{}`", algorithm)};
    }

    auto digest = file_digest(file, digest_algorithm);
    if (!digest) return std::move(digest).error();
    const std::string actual = base64_encode(*digest);
    // A plain string comparison: a value in another letter case or without "=" padding counts as a
    // mismatch.
    if (actual != value) {
        return CoreError::ChecksumMismatch{std::string(label),
                                           fmt::format("{}-{}", algorithm, value),
                                           fmt::format("{}-{}", algorithm, actual)};
    }
    return {};
}

}  // namespace zavlin
