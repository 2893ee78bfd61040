/*
 * Chooses the check by the kind of ChecksumSource: list and single-file sources pull a published
 * hex digest out of the fetched text and compare it with the caller's SHA-256, while an Integrity
 * value has the file hashed again.
 */
#include "checksum/verify.hpp"

#include <optional>
#include <string>

#include "checksum/integrity.hpp"
#include "checksum/shasums.hpp"

namespace zavlin {
namespace {

// A digest that could not be found or parsed is reported as missing, not mismatched; only a found
// digest that differs gives ChecksumMismatch, with the published value as expected.
Result<void> compare(std::optional<std::string> expected, std::string_view file,
                     std::string_view url, std::string_view label, std::string_view actual) {
    if (!expected) return CoreError::ChecksumMissing{std::string(file), std::string(url)};
    if (*expected != actual) {
        return CoreError::ChecksumMismatch{std::string(label), std::move(*expected),
                                           std::string(actual)};
    }
    return {};
}

}  // namespace

Result<void> verify_download(const ChecksumSource& source, const std::filesystem::path& file,
                             std::string_view label, std::string_view checksum_text,
                             std::string_view actual_sha256_hex) {
    if (const auto* list = std::get_if<ChecksumList>(&source)) {
        return compare(find_listed_digest(checksum_text, list->file), list->file, list->url, label,
                       actual_sha256_hex);
    }
    if (const auto* single = std::get_if<ChecksumFile>(&source)) {
        return compare(parse_digest_file(checksum_text), single->file, single->url, label,
                       actual_sha256_hex);
    }
    return verify_integrity(file, label, std::get<Integrity>(source).text);
}

}  // namespace zavlin
