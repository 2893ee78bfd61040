/*
 * Reads the version a release's signature was made for out of its trusted comment, and decides
 * whether that release may replace the running app. check_signed_version chains the steps:
 * trusted_comment_version must find exactly one parsable "version:" field, that version must equal
 * the offered one, and is_newer_version must rank it above the running version with build metadata
 * stripped from both.
 */
#include "update/release_version.hpp"

#include <fmt/format.h>

namespace zavlin {
namespace {

constexpr std::string_view k_version_field = "version:";
constexpr std::string_view k_field_separators = " \t";

// Works on a copy, so the caller's version keeps its build metadata.
Version without_build(Version version) {
    version.build.clear();
    return version;
}

}  // namespace

std::optional<Version> trusted_comment_version(std::string_view trusted_comment) {
    std::optional<std::string_view> found;
    std::string_view rest = trusted_comment;
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(k_field_separators);
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(k_field_separators);
        // With end at npos, substr takes everything that remains, so the last field needs no
        // trailing separator.
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(field.size());
        if (!field.starts_with(k_version_field)) continue;
        // A second version field yields nothing, even when both fields name the same version, so
        // the signed version is never ambiguous.
        if (found) return std::nullopt;
        // The prefix must open the field exactly: "myversion:0.2.0" is skipped, and "version:
        // 0.2.0" gives an empty version text, because the space ends the field.
        found = field.substr(k_version_field.size());
    }
    if (!found) return std::nullopt;
    return parse_version(*found);
}

bool is_newer_version(const Version& candidate, const Version& running) {
    return without_build(candidate) > without_build(running);
}

Result<void> check_signed_version(std::string_view trusted_comment, const Version& offered,
                                  const Version& running) {
    const auto signed_version = trusted_comment_version(trusted_comment);
    if (!signed_version) {
        return CoreError::UpdateFailed{
            "the update's signature names no version (its trusted comment needs one field "
            "\"version:<version>\")"};
    }
    if (*signed_version != offered) {
        return CoreError::UpdateFailed{
            fmt::format("the update's signature is for version {}, but the feed offers version {}",
                        version_to_string(*signed_version), version_to_string(offered))};
    }
    if (!is_newer_version(offered, running)) {
        return CoreError::UpdateFailed{
            fmt::format("version {} is not newer than the running version {}",
                        version_to_string(offered), version_to_string(running))};
    }
    return {};
}

}  // namespace zavlin
