#include "cmd/runtimes/spec_argument.hpp"

#include <gtest/gtest.h>

#include "cmd/runtimes/configured_default.hpp"

namespace zavlin {
namespace {

TEST(SpecArgument, ShowsTheKindAndTheRequest) {
    const std::pair<std::string, std::string> cases[] = {
        {"node@lts", "node@lts"},     {"nodejs@20", "node@20"},     {"bun", "bun@latest"},
        {"deno@2.0.6", "deno@2.0.6"}, {"yarn@^1.22", "yarn@^1.22"},
    };
    for (const auto& [typed, shown] : cases) {
        const auto spec = parse_spec_argument(typed);
        ASSERT_TRUE(spec) << typed;
        EXPECT_EQ(runtime_spec_text(*spec), shown);
    }
}

TEST(SpecArgument, AnUnreadableSpecNamesWhatWasTyped) {
    const auto spec = parse_spec_argument("npm@10");
    ASSERT_FALSE(spec);
    ASSERT_EQ(spec.error().chain().size(), 2u);
    EXPECT_EQ(spec.error().chain()[0], "invalid spec `npm@10`");
    EXPECT_EQ(spec.error().chain()[1], CoreError(CoreError::UnknownRuntime{"npm"}).message());
}

TEST(ConfiguredDefault, OnlyTheExactVersionTextCounts) {
    const Version version = *parse_version("20.18.0");
    struct Case {
        std::map<RuntimeKind, std::string> defaults;
        bool expected;
    };
    const Case cases[] = {
        {{{RuntimeKind::node, "20.18.0"}}, true}, {{{RuntimeKind::node, "20"}}, false},
        {{{RuntimeKind::node, "lts"}}, false},    {{{RuntimeKind::node, "v20.18.0"}}, false},
        {{{RuntimeKind::bun, "20.18.0"}}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_configured_default(c.defaults, RuntimeKind::node, version), c.expected);
    }
}

}  // namespace
}  // namespace zavlin
