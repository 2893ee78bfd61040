#pragma once
// Version requests: what a user writes after the "@" of "runtime@version" and what version files
// declare.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"
#include "model/version_range.hpp"
#include "util/variant_access.hpp"

namespace zavlin {

class VersionSpec : public VariantAccess<VersionSpec> {
public:
    struct Exact {
        Version version;
        friend bool operator==(const Exact&, const Exact&) = default;
    };
    struct Range {
        std::vector<Requirement> alternatives;  // one per "||" alternative, never empty
        std::string text;                       // as written: trimmed, case and leading "v" kept
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Latest {
        friend bool operator==(const Latest&, const Latest&) = default;
    };
    struct Lts {
        friend bool operator==(const Lts&, const Lts&) = default;
    };
    struct LtsNamed {
        std::string codename;  // lower case
        friend bool operator==(const LtsNamed&, const LtsNamed&) = default;
    };

    using Variant = std::variant<Exact, Range, Latest, Lts, LtsNamed>;

    template <class V>
    requires std::is_constructible_v<Variant, V&&> VersionSpec(V&& value)
        : m_value(std::forward<V>(value)) {}

    const Variant& value() const { return m_value; }

    friend bool operator==(const VersionSpec&, const VersionSpec&) = default;

private:
    Variant m_value;
};

struct RuntimeSpec {
    RuntimeKind kind;
    VersionSpec version;
    friend bool operator==(const RuntimeSpec&, const RuntimeSpec&) = default;
};

// "runtime@version"; the version part may be empty (latest). Fails with InvalidSpec for an empty
// text, or with the error of the runtime name or of the version part.
Result<RuntimeSpec> parse_runtime_spec(std::string_view text);

// A version request: exact version, range, "latest", "lts" or "lts/<codename>". Fails with
// InvalidSpec holding the text exactly as passed in and the range grammar's reason.
Result<VersionSpec> parse_version_spec(std::string_view text);

// The display form: the version, the range as written, "latest", "lts" or "lts/<codename>".
std::string version_spec_to_string(const VersionSpec& spec);

}  // namespace zavlin
