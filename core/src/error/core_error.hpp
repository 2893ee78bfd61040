#pragma once
// CoreError: the one error value of the core library, and Result<T>, what every fallible core
// operation returns. Messages are shown to users word for word.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "util/expected.hpp"
#include "util/io_error.hpp"
#include "util/json_error.hpp"
#include "util/variant_access.hpp"

namespace zavlin {

// A failure of the HTTP client (connection, TLS, time-out, truncated body...).
struct TransportError {
    std::string text;
    std::string message() const { return text; }
};

// The JSON reader's failure value (text, line, column).
using ParseError = JsonError;

class CoreError : public VariantAccess<CoreError> {
public:
    using Io = PathIoError;
    struct PlainIo {
        IoError source;
    };
    struct Http {
        std::string url;
        TransportError source;
    };
    struct HttpStatus {
        std::string url;
        std::uint16_t status;
    };
    struct Json {
        std::string what;
        ParseError source;
    };
    struct InvalidSpec {
        std::string spec;
        std::string reason;
    };
    struct UnknownRuntime {
        std::string name;
    };
    struct NoMatchingRelease {
        std::string runtime;
        std::string request;
    };
    struct ChecksumMismatch {
        std::string file;
        std::string expected;
        std::string actual;
    };
    struct ChecksumMissing {
        std::string file;
        std::string source_url;
    };
    // `platform` is the display name of the operating system the build targets ("macOS", "Linux").
    struct UnsupportedPlatform {
        std::string runtime;
        std::string version;
        std::string_view arch;
        std::string_view platform;
    };
    struct AlreadyInstalled {
        std::string runtime;
        std::string version;
        std::filesystem::path path;
    };
    struct NotInstalled {
        std::string runtime;
        std::string version;
    };
    struct Archive {
        std::string file;
        std::string message;
    };
    struct ArchiveLayout {
        std::string runtime;
        std::string message;
    };
    struct NoHomeDir {};
    // A setting or a feed that does not hold what the operation needs.
    struct Config {
        std::string text;
    };
    // shim.db does not decode; the text names the fault (and usually `zv rehash` as the fix).
    struct ShimDbCorrupt {
        std::string text;
    };
    // The project scan could not run or did not finish: a root that is not a folder, a walk or
    // inspection worker that failed.
    struct ScanFailed {
        std::string text;
    };
    // The desktop app's update was refused or could not be completed: the text says why and
    // names the update (its settings and its feed are Config, what it reads and writes Io).
    struct UpdateFailed {
        std::string text;
    };

    // The alternatives in declaration order; `tag()` is the index.
    using Variant =
        std::variant<Io, PlainIo, Http, HttpStatus, Json, InvalidSpec, UnknownRuntime,
                     NoMatchingRelease, ChecksumMismatch, ChecksumMissing, UnsupportedPlatform,
                     AlreadyInstalled, NotInstalled, Archive, ArchiveLayout, NoHomeDir, Config,
                     ShimDbCorrupt, ScanFailed, UpdateFailed>;

    template <class V>
    requires std::is_constructible_v<Variant, V&&> CoreError(V&& value)
        : m_value(std::forward<V>(value)) {}

    std::size_t tag() const { return m_value.index(); }
    const Variant& value() const { return m_value; }

    // The user-facing message, without prefix or final newline.
    std::string message() const;
    // The chain of underlying causes, outermost first; empty for variants without one.
    std::vector<std::string> causes() const;
    // Variant name and fields, for diagnostics only.
    std::string debug() const;

private:
    Variant m_value;
};

// The message as a new text (what the desktop layer and the audit keep).
inline std::string error_string(const CoreError& error) {
    return error.message();
}

// A CoreError::Io naming `path`.
CoreError io_error_at(const std::filesystem::path& path, IoError source);
// A CoreError::Io naming `path` for the current errno.
CoreError io_error_at_errno(const std::filesystem::path& path);
// Work stopped because a signal asked the program to end (interrupt_requested): a
// CoreError::PlainIo with EINTR.
CoreError interrupted_error();
// A CoreError::Config with the text unchanged.
inline CoreError config_error(std::string text) {
    return CoreError::Config{std::move(text)};
}

template <class T>
using Result = Expected<T, CoreError>;

}  // namespace zavlin
