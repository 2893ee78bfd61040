/*
 * Turns a CoreError into text: message() visits the variant with MessageOf, which has one overload
 * per alternative; causes() gives the wrapped IoError, TransportError or ParseError message for
 * the four alternatives that hold one; debug() puts the alternative's name, found by tag(), before
 * the message. The helpers at the end build the Io and PlainIo alternatives from errno values.
 */
#include "error/core_error.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "util/path_text.hpp"

namespace zavlin {

namespace {

// std::visit needs an overload for each alternative and there is no generic one, so an alternative
// added to CoreError::Variant without an operator() here does not compile.
struct MessageOf {
    std::string operator()(const CoreError::Io& e) const {
        // path_to_text renders the path as text; the tests expect an invalid byte such as \xff to
        // come out as the replacement character.
        return fmt::format("io error at {}: {}", path_to_text(e.path), e.source.message());
    }
    std::string operator()(const CoreError::PlainIo& e) const {
        return fmt::format("io error: {}", e.source.message());
    }
    std::string operator()(const CoreError::Http& e) const {
        return fmt::format("network error while fetching {}: {}", e.url, e.source.message());
    }
    std::string operator()(const CoreError::HttpStatus& e) const {
        return fmt::format("unexpected response from {}: HTTP {}", e.url, e.status);
    }
    std::string operator()(const CoreError::Json& e) const {
        return fmt::format("could not parse {}: {}", e.what, e.source.message());
    }
    std::string operator()(const CoreError::InvalidSpec& e) const {
        return fmt::format("invalid runtime spec `{}`: {}", e.spec, e.reason);
    }
    std::string operator()(const CoreError::UnknownRuntime& e) const {
        return fmt::format("unknown runtime `{}` (expected one of: node, bun, deno, pnpm, yarn)",
                           e.name);
    }
    std::string operator()(const CoreError::NoMatchingRelease& e) const {
        return fmt::format("no {} release matches `{}`", e.runtime, e.request);
    }
    std::string operator()(const CoreError::ChecksumMismatch& e) const {
        // The labels read "sha256" whatever the digest; for an integrity mismatch the expected and
        // actual texts carry their own prefix, such as "sha512-...".
        return fmt::format(
            "checksum mismatch for {}\n  expected sha256: {}\n  actual   sha256: {}\n"
            "The download was discarded. This may indicate a corrupted transfer or a compromised "
            "mirror.",
            e.file, e.expected, e.actual);
    }
    std::string operator()(const CoreError::ChecksumMissing& e) const {
        return fmt::format(
            "checksum for `{}` was not published in {}; refusing to install unverified bytes",
            e.file, e.source_url);
    }
    std::string operator()(const CoreError::UnsupportedPlatform& e) const {
        return fmt::format("{} {} does not ship a {} {} build, and no fallback is available",
                           e.runtime, e.version, e.platform, e.arch);
    }
    std::string operator()(const CoreError::AlreadyInstalled& e) const {
        return fmt::format("{}@{} is already installed at {}", e.runtime, e.version,
                           path_to_text(e.path));
    }
    std::string operator()(const CoreError::NotInstalled& e) const {
        return fmt::format("{}@{} is not installed", e.runtime, e.version);
    }
    std::string operator()(const CoreError::Archive& e) const {
        return fmt::format("archive error while unpacking {}: {}", e.file, e.message);
    }
    std::string operator()(const CoreError::ArchiveLayout& e) const {
        return fmt::format("unexpected layout in {} archive: {}", e.runtime, e.message);
    }
    std::string operator()(const CoreError::NoHomeDir&) const {
        return "could not determine the home directory (is $HOME set?)";
    }
    // These four alternatives carry a finished text that is shown unchanged, so their wording is
    // set where they are built.
    std::string operator()(const CoreError::Config& e) const { return e.text; }
    std::string operator()(const CoreError::ShimDbCorrupt& e) const { return e.text; }
    std::string operator()(const CoreError::ScanFailed& e) const { return e.text; }
    std::string operator()(const CoreError::UpdateFailed& e) const { return e.text; }
};

// Names in the order of CoreError::Variant, looked up by tag() in debug(); the static_assert
// catches a missing or extra name but not two names swapped.
constexpr const char* k_variant_names[] = {"Io",
                                           "PlainIo",
                                           "Http",
                                           "HttpStatus",
                                           "Json",
                                           "InvalidSpec",
                                           "UnknownRuntime",
                                           "NoMatchingRelease",
                                           "ChecksumMismatch",
                                           "ChecksumMissing",
                                           "UnsupportedPlatform",
                                           "AlreadyInstalled",
                                           "NotInstalled",
                                           "Archive",
                                           "ArchiveLayout",
                                           "NoHomeDir",
                                           "Config",
                                           "ShimDbCorrupt",
                                           "ScanFailed",
                                           "UpdateFailed"};
static_assert(std::size(k_variant_names) == std::variant_size_v<CoreError::Variant>);

}  // namespace

std::string CoreError::message() const {
    return std::visit(MessageOf{}, m_value);
}

// Only these four alternatives wrap a lower-level error; each gives one cause, its source's
// message, so the chain holds at most one entry.
std::vector<std::string> CoreError::causes() const {
    if (const auto* e = get_if<Io>()) return {e->source.message()};
    if (const auto* e = get_if<PlainIo>()) return {e->source.message()};
    if (const auto* e = get_if<Http>()) return {e->source.message()};
    if (const auto* e = get_if<Json>()) return {e->source.message()};
    return {};
}

std::string CoreError::debug() const {
    // "{{" and "}}" are fmt's escapes for literal braces, so NoHomeDir reads "NoHomeDir { could
    // not determine ... }".
    return fmt::format("{} {{ {} }}", k_variant_names[tag()], message());
}

CoreError io_error_at(const std::filesystem::path& path, IoError source) {
    return CoreError::Io{path, std::move(source)};
}

CoreError io_error_at_errno(const std::filesystem::path& path) {
    // errno is read here, so this must be called right after the failing system call, before
    // anything else can overwrite it.
    return io_error_at(path, IoError::from_errno(errno));
}

CoreError interrupted_error() {
    // The error has no path because the stop is not tied to a file; the message is "io error: "
    // followed by the text IoError gives for EINTR.
    return CoreError::PlainIo{IoError::from_errno(EINTR)};
}

}  // namespace zavlin
