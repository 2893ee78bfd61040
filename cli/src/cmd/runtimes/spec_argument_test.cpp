/*
 * Checks that parse_spec_argument accepts runtime specs and that runtime_spec_text shows them in a
 * normalized form, and that a rejected spec reports the typed text ahead of the underlying cause.
 */
#include "cmd/runtimes/spec_argument.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(SpecArgument, ShowsTheKindAndTheRequest) {
    // Each pair holds the typed input and the expected display. The display is normalized, not
    // echoed: "nodejs@20" shows as "node@20", and a bare "bun" gains "@latest".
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
    // The error chain has exactly two messages: the outer names the whole typed spec, and the
    // inner is the core error's own message for the unknown runtime name "npm".
    ASSERT_EQ(spec.error().chain().size(), 2u);
    EXPECT_EQ(spec.error().chain()[0], "invalid spec `npm@10`");
    EXPECT_EQ(spec.error().chain()[1], CoreError(CoreError::UnknownRuntime{"npm"}).message());
}

}  // namespace
}  // namespace zavlin
