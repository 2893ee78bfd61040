/*
 * Parses "runtime@version" requests and renders version requests back as text. parse_runtime_spec
 * splits at the first "@" and parses each side separately. parse_version_spec tries channel words
 * first, then an exact version, then the range grammar. version_spec_to_string gives each variant
 * its display form and shows ranges as written.
 */
#include "model/version_spec.hpp"

#include "util/text.hpp"

namespace zavlin {

Result<RuntimeSpec> parse_runtime_spec(std::string_view text) {
    const std::string_view whole = trim(text);
    if (whole.empty()) return CoreError::InvalidSpec{"", "empty runtime spec"};
    // Only the first "@" splits, so "node@a@b" has the version part "a@b". Without an "@" the
    // version part is empty, which means latest.
    const std::size_t at = whole.find('@');
    const std::string_view name = whole.substr(0, at);
    const std::string_view version = at == std::string_view::npos ? "" : whole.substr(at + 1);

    auto kind = parse_runtime_kind(name);
    if (!kind) return std::move(kind).error();
    auto spec = parse_version_spec(version);
    if (!spec) return std::move(spec).error();
    return RuntimeSpec{*kind, std::move(*spec)};
}

Result<VersionSpec> parse_version_spec(std::string_view text) {
    const std::string_view trimmed = trim(text);
    if (trimmed.empty()) return VersionSpec::Latest{};

    // Channel words match in any case, and a "lts/" codename is stored lower-cased and may be
    // empty.
    const std::string lower = ascii_lower(trimmed);
    if (lower == "latest" || lower == "current" || lower == "*") return VersionSpec::Latest{};
    if (lower == "lts" || lower == "lts/*" || lower == "lts-latest") return VersionSpec::Lts{};
    if (lower.starts_with("lts/")) return VersionSpec::LtsNamed{lower.substr(4)};

    std::string_view rest = trimmed;
    // A full version such as "v20.11.1" becomes Exact. A partial version such as "20" fails
    // parse_version and continues to the range grammar, which gives "=20".
    if (rest[0] == 'v' || rest[0] == 'V') rest.remove_prefix(1);
    if (auto version = parse_version(rest)) return VersionSpec::Exact{std::move(*version)};

    auto alternatives = parse_version_or_range(rest);
    // The error carries the untrimmed input, not the trimmed or "v"-stripped text.
    if (!alternatives)
        return CoreError::InvalidSpec{std::string(text), std::move(alternatives).error()};
    // The display text is trimmed but keeps its leading "v" and its case.
    return VersionSpec::Range{std::move(*alternatives), std::string(trimmed)};
}

std::string version_spec_to_string(const VersionSpec& spec) {
    struct Visitor {
        std::string operator()(const VersionSpec::Exact& s) const {
            return version_to_string(s.version);
        }
        std::string operator()(const VersionSpec::Range& s) const { return s.text; }
        std::string operator()(const VersionSpec::Latest&) const { return "latest"; }
        std::string operator()(const VersionSpec::Lts&) const { return "lts"; }
        std::string operator()(const VersionSpec::LtsNamed& s) const { return "lts/" + s.codename; }
    };
    return std::visit(Visitor{}, spec.value());
}

}  // namespace zavlin
