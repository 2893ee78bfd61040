#include "model/runtime_kind.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "model/severity.hpp"

namespace zavlin {
namespace {

TEST(RuntimeKind, ParsesUserNames) {
    const std::pair<std::string_view, RuntimeKind> cases[] = {
        {"node", RuntimeKind::node}, {" NodeJS\t", RuntimeKind::node}, {"Bun", RuntimeKind::bun},
        {"deno", RuntimeKind::deno}, {"PNPM", RuntimeKind::pnpm},      {"yarn ", RuntimeKind::yarn},
    };
    for (const auto& [text, kind] : cases)
        EXPECT_EQ(parse_runtime_kind(text).value(), kind) << text;

    auto bad = parse_runtime_kind("  Ruby ");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(),
              "unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)");
    EXPECT_FALSE(runtime_kind_from_name("nodejs"));
    EXPECT_FALSE(runtime_kind_from_name("Node"));
    EXPECT_EQ(runtime_kind_from_name("yarn"), RuntimeKind::yarn);
}

TEST(RuntimeKind, ListsManagedCommands) {
    const auto names = [](std::span<const std::string_view> list) {
        return std::vector<std::string_view>(list.begin(), list.end());
    };
    using List = std::vector<std::string_view>;
    EXPECT_EQ(names(managed_commands(RuntimeKind::node)), (List{"node", "npm", "npx", "corepack"}));
    EXPECT_EQ(names(managed_commands(RuntimeKind::bun)), (List{"bun", "bunx"}));
    EXPECT_EQ(names(managed_commands(RuntimeKind::deno)), (List{"deno"}));
    EXPECT_EQ(names(managed_commands(RuntimeKind::pnpm)), (List{"pnpm", "pnpx"}));
    EXPECT_EQ(names(managed_commands(RuntimeKind::yarn)), (List{"yarn"}));
    EXPECT_EQ(names(sorted_managed_commands()), (List{"bun", "bunx", "corepack", "deno", "node",
                                                      "npm", "npx", "pnpm", "pnpx", "yarn"}));
}

TEST(Severity, NamesRoundTripInAscendingOrder) {
    const Severity all[] = {Severity::unknown, Severity::low, Severity::medium, Severity::high,
                            Severity::critical};
    for (Severity s : all) EXPECT_EQ(severity_from_name(severity_name(s)), s);
    EXPECT_EQ(severity_name(Severity::medium), "medium");
    EXPECT_LT(Severity::high, Severity::critical);
    EXPECT_LT(Severity::unknown, Severity::low);
    EXPECT_FALSE(severity_from_name("High"));
    EXPECT_FALSE(severity_from_name("moderate"));
}

}  // namespace
}  // namespace zavlin
