/*
 * Tests parse_json by its results: a table checks that a text holding exactly one document is
 * accepted and what each rejection says, line and column included, and a second test checks that
 * an object keeps its keys in text order, repeats included, and where each node starts and ends.
 */
#include "util/json_node.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zavlin {
namespace {

// Reduces a parse to "ok" or the full error message, so each case compares a single string.
std::string outcome(std::string_view text) {
    auto node = parse_json(text);
    if (!node) return "error: " + node.error().message();
    return "ok";
}

TEST(JsonNode, RejectsWhatIsNotExactlyOneDocument) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // A blank text is reported just past its end, column 1 for "" and column 4 for three spaces;
    // anything after the one document, even a second whole document, fails at its first character.
    const Case cases[] = {
        {"{}", "ok"},
        {" \n[1, 2.5, -3, \"x\", null, true]\n ", "ok"},
        {"",
         "error: syntax error while parsing value - unexpected end of input; expected '[', '{', or "
         "a literal at line 1 column 1"},
        {"   ",
         "error: syntax error while parsing value - unexpected end of input; expected '[', '{', "
         "or a literal at line 1 column 4"},
        {"{} x",
         "error: syntax error while parsing value - invalid literal; expected "
         "end of input at line 1 column 4"},
        {"{}\n{}",
         "error: syntax error while parsing value - unexpected '{'; expected end of input at "
         "line 2 column 1"},
        {"{\"a\": 1,}",
         "error: syntax error while parsing object key - unexpected '}'; expected string "
         "literal at line 1 column 9"},
        {"{\n  \"a\": tru\n}",
         "error: syntax error while parsing value - invalid literal at line 2 "
         "column 11"},
        {"[1e999]", "error: number overflow parsing '1e999' at line 1 column 6"},
        {std::string(k_json_max_depth, '[') + std::string(k_json_max_depth, ']'), "ok"},
        {std::string(k_json_max_depth + 1, '['),
         "error: recursion limit exceeded at line 1 column 129"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(JsonNode, KeepsKeyOrderRepeatsAndPositions) {
    const std::string text = "{\n  \"b\": 10,\n  \"a\": [true, \"x\"],\n  \"b\": -2.5\n}";
    auto node = parse_json(text);
    ASSERT_TRUE(node) << node.error().message();
    ASSERT_EQ(node->type(), JsonNode::Type::object);
    EXPECT_EQ(node->position().line, 1u);
    EXPECT_EQ(node->position().column, 1u);
    EXPECT_EQ(node->end_position().line, 5u);
    EXPECT_EQ(node->end_position().column, 1u);

    const auto& members = node->members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].key, "b");
    EXPECT_EQ(members[1].key, "a");
    EXPECT_EQ(members[2].key, "b");
    // The key's closing quote; a number's last digit (not the comma read after it).
    EXPECT_EQ(members[0].key_position.line, 2u);
    EXPECT_EQ(members[0].key_position.column, 5u);
    EXPECT_EQ(members[0].value.as_unsigned(), 10u);
    EXPECT_EQ(members[0].value.position().column, 9u);
    EXPECT_EQ(members[1].value.position().column, 8u);
    EXPECT_EQ(members[1].value.end_position().column, 18u);
    EXPECT_EQ(members[1].value.items()[1].as_string(), "x");
    EXPECT_EQ(members[2].value.type(), JsonNode::Type::floating);
    EXPECT_EQ(members[2].value.as_double(), -2.5);
    EXPECT_EQ(members[2].value.position().line, 4u);
    EXPECT_EQ(members[2].value.position().column, 11u);
}

}  // namespace
}  // namespace zavlin
