/*
 * Tests parse_runtime_spec and parse_version_spec end to end. Each accepted text is checked for
 * its runtime kind, its VersionSpec variant and its display form. Each rejected text is checked
 * for the full CoreError message. The helpers build expected Exact and Range values from parsed
 * versions and requirements, so comparisons use the variant's equality.
 */
#include "model/version_spec.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

VersionSpec exact(std::string_view text) {
    return VersionSpec::Exact{parse_version(text).value()};
}

// The text is stored as given, and Range equality compares it as well as the alternatives. So "20"
// and "v20" are different specs even though their requirements are the same.
VersionSpec range(std::vector<std::string_view> requirements, std::string text) {
    VersionSpec::Range r{{}, std::move(text)};
    for (std::string_view req : requirements)
        r.alternatives.push_back(parse_requirement(req).value());
    return r;
}

TEST(VersionSpec, ParsesRuntimeSpecs) {
    struct Case {
        std::string_view text;
        RuntimeKind kind;
        VersionSpec spec;
        std::string_view display;
    };
    // Channel words are accepted in any case, and "lts/<name>" is lower-cased. Full versions with
    // an optional "v" become Exact, keeping prerelease and build. Everything else goes through the
    // range grammar and keeps its written text for display.
    const Case cases[] = {
        {"node", RuntimeKind::node, VersionSpec::Latest{}, "latest"},
        {"node@", RuntimeKind::node, VersionSpec::Latest{}, "latest"},
        {"node@ latest ", RuntimeKind::node, VersionSpec::Latest{}, "latest"},
        {"NODE@Current", RuntimeKind::node, VersionSpec::Latest{}, "latest"},
        {"nodejs@*", RuntimeKind::node, VersionSpec::Latest{}, "latest"},
        {"  bun@LTS  ", RuntimeKind::bun, VersionSpec::Lts{}, "lts"},
        {"Node@LTS/*", RuntimeKind::node, VersionSpec::Lts{}, "lts"},
        {"node@lts-latest", RuntimeKind::node, VersionSpec::Lts{}, "lts"},
        {"node@lts/Iron", RuntimeKind::node, VersionSpec::LtsNamed{"iron"}, "lts/iron"},
        {"node@lts/", RuntimeKind::node, VersionSpec::LtsNamed{""}, "lts/"},
        {"node@v20.11.1", RuntimeKind::node, exact("20.11.1"), "20.11.1"},
        {"node@V20.11.1", RuntimeKind::node, exact("20.11.1"), "20.11.1"},
        {"deno@2.0.0-rc.1+b7", RuntimeKind::deno, exact("2.0.0-rc.1+b7"), "2.0.0-rc.1+b7"},
        {"node@20.11", RuntimeKind::node, range({"=20.11"}, "20.11"), "20.11"},
        {"node@20", RuntimeKind::node, range({"=20"}, "20"), "20"},
        {"node@v20", RuntimeKind::node, range({"=20"}, "v20"), "v20"},
        {"node@20.x", RuntimeKind::node, range({"=20"}, "20.x"), "20.x"},
        {"node@20.*", RuntimeKind::node, range({"=20"}, "20.*"), "20.*"},
        {"node@>= 18 < 21", RuntimeKind::node, range({">=18, <21"}, ">= 18 < 21"), ">= 18 < 21"},
        {"pnpm@* || 1", RuntimeKind::pnpm, range({"*", "=1"}, "* || 1"), "* || 1"},
        {"yarn@=1.2.3-rc.1", RuntimeKind::yarn, range({"=1.2.3-rc.1"}, "=1.2.3-rc.1"),
         "=1.2.3-rc.1"},
    };
    for (const Case& k : cases) {
        auto parsed = parse_runtime_spec(k.text);
        ASSERT_TRUE(parsed) << k.text << ": " << parsed.error().message();
        EXPECT_EQ(parsed->kind, k.kind) << k.text;
        EXPECT_EQ(parsed->version, k.spec) << k.text;
        EXPECT_EQ(version_spec_to_string(parsed->version), k.display) << k.text;
    }
}

TEST(VersionSpec, ReportsBadRequests) {
    // The whole text is trimmed before the split, so a version part keeps only its inner spaces:
    // "node@ >= " reports " >=". "v1 - v2" fails on "<=v2" here, not on ">=v1" as in the range
    // tests, because parse_version_spec first strips the leading "v" and passes "1 - v2".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "invalid runtime spec ``: empty runtime spec"},
        {"  \t ", "invalid runtime spec ``: empty runtime spec"},
        {" Ruby @1", "unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)"},
        {"@20", "unknown runtime `` (expected one of: node, bun, deno, pnpm, yarn)"},
        {"node@>=", "invalid runtime spec `>=`: range `>=` ends with a dangling `>=`"},
        {"node@ >= ", "invalid runtime spec ` >=`: range `>=` ends with a dangling `>=`"},
        {"node@||", "invalid runtime spec `||`: empty version range"},
        {"node@- 2", "invalid runtime spec `- 2`: malformed hyphen range `- 2`"},
        {"node@1 -", "invalid runtime spec `1 -`: malformed hyphen range `1 -`"},
        {"node@a@b",
         "invalid runtime spec `a@b`: not a version, range or channel (`a@b` is not a version "
         "number in `a@b`)"},
        {"node@v1 - v2",
         "invalid runtime spec `v1 - v2`: not a version, range or channel (`v2` is not a version "
         "number in `<=v2`)"},
    };
    for (const auto& [text, message] : cases) {
        auto parsed = parse_runtime_spec(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().message(), message) << text;
    }
}

TEST(VersionSpec, VersionPartErrorsKeepTheTextAsPassed) {
    // This calls parse_version_spec directly, so the stored spec keeps the surrounding spaces
    // exactly as passed.
    auto parsed = parse_version_spec("  >= ");
    ASSERT_FALSE(parsed);
    const auto* invalid = parsed.error().get_if<CoreError::InvalidSpec>();
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->spec, "  >= ");
    EXPECT_EQ(invalid->reason, "range `>=` ends with a dangling `>=`");
}

}  // namespace
}  // namespace zavlin
