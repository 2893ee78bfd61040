/*
 * Checks parse_runtime_kind on a table of typed names, including the kind of error and the name it
 * carries. Checks that runtime_kind_from_name accepts only the exact lowercase names. Checks each
 * kind's command slice and the sorted command list.
 */
#include "model/runtime_kind.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavlin {
namespace {

TEST(RuntimeKind, ParsesTypedNames) {
    struct Case {
        const char* text;
        std::optional<RuntimeKind> kind;
        const char* rejected;
    };
    // A row with no kind must fail with UnknownRuntime carrying rejected, which is the trimmed and
    // lower-cased text. The non-ASCII spaces around deno show that trimming removes more than
    // ASCII whitespace.
    const Case cases[] = {
        {"node", RuntimeKind::node, ""},
        {"NODEJS", RuntimeKind::node, ""},
        {"nodejs", RuntimeKind::node, ""},
        {"\tBun\n", RuntimeKind::bun, ""},
        {"\u3000deno\u00A0", RuntimeKind::deno, ""},
        {"PnPm", RuntimeKind::pnpm, ""},
        {"yarn", RuntimeKind::yarn, ""},
        {" Ruby ", std::nullopt, "ruby"},
        {"node js", std::nullopt, "node js"},
        {"npm", std::nullopt, "npm"},
        {"", std::nullopt, ""},
        {"N\u00D6DE", std::nullopt, "n\u00D6de"},  // only ASCII letters are lowered
    };
    for (const auto& c : cases) {
        const auto parsed = parse_runtime_kind(c.text);
        if (c.kind) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(*parsed, *c.kind) << c.text;
            continue;
        }
        ASSERT_FALSE(parsed) << c.text;
        const auto* unknown = parsed.error().get_if<CoreError::UnknownRuntime>();
        ASSERT_NE(unknown, nullptr) << c.text;
        EXPECT_EQ(unknown->name, c.rejected);
    }
    // The message lists the five names in enum order.
    EXPECT_EQ(parse_runtime_kind(" Ruby ").error().message(),
              "unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)");
}

TEST(RuntimeKind, NamesAndTheJsonReaderRule) {
    std::vector<std::string> names;
    for (RuntimeKind kind : k_all_kinds) {
        names.push_back(runtime_kind_to_string(kind));
        EXPECT_EQ(runtime_kind_from_name(runtime_kind_name(kind)), kind);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"node", "bun", "deno", "pnpm", "yarn"}));
    // No alias, case folding or trimming applies here, and the empty name fails.
    for (const char* rejected : {"nodejs", "Node", " node", ""})
        EXPECT_EQ(runtime_kind_from_name(rejected), std::nullopt) << rejected;
}

TEST(RuntimeKind, ManagedCommands) {
    using Names = std::vector<std::string_view>;
    const auto of = [](RuntimeKind kind) {
        const auto span = managed_commands(kind);
        return Names(span.begin(), span.end());
    };
    EXPECT_EQ(of(RuntimeKind::node), (Names{"node", "npm", "npx", "corepack"}));
    EXPECT_EQ(of(RuntimeKind::bun), (Names{"bun", "bunx"}));
    EXPECT_EQ(of(RuntimeKind::deno), (Names{"deno"}));
    EXPECT_EQ(of(RuntimeKind::pnpm), (Names{"pnpm", "pnpx"}));
    EXPECT_EQ(of(RuntimeKind::yarn), (Names{"yarn"}));
    // Bytewise order interleaves the kinds, unlike the grouped order of managed_commands:
    // "corepack" falls between "bunx" and "deno".
    const auto sorted = sorted_managed_commands();
    EXPECT_EQ(Names(sorted.begin(), sorted.end()), (Names{"bun", "bunx", "corepack", "deno", "node",
                                                          "npm", "npx", "pnpm", "pnpx", "yarn"}));
}

}  // namespace
}  // namespace zavlin
