/*
 * Tests the record layer on a small record with a string, an enum, an optional, a list of nested
 * records and two maps. Each text is read and written back compactly, so an expectation shows
 * either the normalized result or the exact error. A long list checks item order and which bad
 * item is reported, and writing checks the pretty layout, a round trip and the refusal of text
 * that is not UTF-8.
 */
#include "util/json_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavlin {
namespace {

enum class Color : std::uint8_t { red, green_blue };

// Gives each Color its JSON name in enumerator order; the cases rely on green_blue being read and
// written as "green-blue".
std::span<const std::string_view> json_enum_names(Color) {
    static constexpr std::array<std::string_view, 2> names = {"red", "green-blue"};
    return names;
}

struct Inner {
    std::string name;
    // A std::optional field made with json_field is not required and is left out when empty, so an
    // Inner may lack a port but not a name.
    std::optional<std::uint16_t> port;
};

struct Sample {
    std::string id;
    Color color = Color::red;
    std::optional<std::string> note;
    std::vector<Inner> inners;
    // Keyed by enum, so this map is written in enumerator order: red comes before green-blue
    // whatever order the entries were added in.
    std::map<Color, std::int32_t> counts;
    std::map<std::string, bool> flags;
};

}  // namespace

// These specializations sit outside the anonymous namespace because a specialization of JsonRecord
// must be declared in zavlin itself.
template <>
struct JsonRecord<Inner> {
    static constexpr std::string_view name = "Inner";
    static constexpr auto fields = std::tuple{
        json_field("name", &Inner::name),
        json_field("port", &Inner::port),
    };
};

template <>
struct JsonRecord<Sample> {
    static constexpr std::string_view name = "Sample";
    // The tuple order is both the order of the array form and the key order when written; only id
    // is required.
    static constexpr auto fields = std::tuple{
        json_field("id", &Sample::id),
        json_field_or_default("color", &Sample::color),
        json_field("note", &Sample::note),
        json_field_or_default("inners", &Sample::inners),
        json_field_or_default("counts", &Sample::counts),
        json_field_or_default("flags", &Sample::flags),
    };
};

namespace {

// The compact form of what was read, or "error: " and the message.
std::string read_back(std::string_view text) {
    // Writing what was read puts every accepted input into one compact form, so inputs that differ
    // in spacing, key order or enum form compare equal.
    auto sample = read_json<Sample>(text);
    if (!sample) return "error: " + sample.error().message();
    auto written = write_json(*sample, JsonStyle::compact);
    if (!written) return "write error: " + written.error().message();
    return *written;
}

// note is absent because an empty optional is not written, while the defaulted fields are written
// even when empty.
constexpr std::string_view k_defaults =
    R"({"id":"a","color":"red","inners":[],"counts":{},"flags":{}})";

TEST(JsonRecord, ReadsByTheRecordRules) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        // Absent defaulted and optional keys take their defaults; unknown keys are skipped.
        {R"({"id": "a"})", k_defaults},
        {R"({"zzz": [1, {"x": 2}], "id": "a", "zzz": 3})", k_defaults},
        {R"({"id": "a", "note": null})", k_defaults},
        {R"({"note": "n", "id": "a", "color": "green-blue"})",
         R"({"id":"a","color":"green-blue","note":"n","inners":[],"counts":{},"flags":{}})"},
        // A record as an array of its values in field order, trailing ones left out.
        {R"(["a", "green-blue", "n", [["x", 80]]])",
         R"({"id":"a","color":"green-blue","note":"n","inners":[{"name":"x","port":80}],"counts":{},"flags":{}})"},
        {R"(["a"])", k_defaults},
        {R"(["a", "red", null, [], {}, {}, 7])",
         "error: invalid length, expected record `Sample` with at most 6 values at line 1 column "
         "32"},
        {"[]", "error: missing field `id` at line 1 column 2"},
        // An enum as its name or as {"name": null}.
        {R"({"id": "a", "color": {"green-blue": null}})",
         R"({"id":"a","color":"green-blue","inners":[],"counts":{},"flags":{}})"},
        {R"({"id": "a", "color": "Red"})",
         "error: unknown variant `Red`, expected `red` or `green-blue` at line 1 column 26"},
        {R"({"id": "a", "color": {"blue": null}})",
         "error: unknown variant `blue`, expected `red` or `green-blue` at line 1 column 28"},
        {R"({"id": "a", "color": {"red": 1}})",
         "error: invalid type: integer `1`, expected null at line 1 column 30"},
        {R"({"id": "a", "color": {}})",
         "error: expected an object with a single key at line 1 column 22"},
        {R"({"id": "a", "color": 0})", "error: expected value at line 1 column 22"},
        {R"({"id": "a", "color": null})", "error: expected value at line 1 column 25"},
        // Maps: a repeated key keeps the later value; enum keys take the name form only.
        {R"({"id": "a", "counts": {"red": 1, "green-blue": 2, "red": 3}, "flags": {"b": true, "a": false, "b": false}})",
         R"({"id":"a","color":"red","inners":[],"counts":{"red":3,"green-blue":2},"flags":{"a":false,"b":false}})"},
        {R"({"id": "a", "counts": {"green": 1}})",
         "error: unknown variant `green`, expected `red` or `green-blue` at line 1 column 30"},
        // Duplicates, missing keys and wrong types.
        {"{\"id\": \"a\",\n \"color\": \"red\",\n \"color\": \"red\"}",
         "error: duplicate field `color` at line 3 column 8"},
        {R"({"note": "n"})", "error: missing field `id` at line 1 column 13"},
        {R"({"id": "a", "inners": [{"port": 1}]})",
         "error: missing field `name` at line 1 column 34"},
        {R"({"id": 5})", "error: invalid type: integer `5`, expected a string at line 1 column 8"},
        {R"({"id": "a", "flags": {"x": "yes"}})",
         "error: invalid type: string \"yes\", expected a boolean at line 1 column 32"},
        {R"({"id": "a", "inners": {}})",
         "error: invalid type: object, expected an array at line 1 column 23"},
        {R"({"id": "a", "inners": [7]})",
         "error: invalid type: integer `7`, expected record `Inner` at line 1 column 24"},
        {R"({"id": "a", "inners": [{"name": "x", "port": 65536}]})",
         "error: invalid value: integer `65536`, expected an integer from 0 to 65535 at line 1 "
         "column 50"},
        {R"({"id": "a", "inners": [{"name": "x", "port": -1}]})",
         "error: invalid value: integer `-1`, expected an integer from 0 to 65535 at line 1 column "
         "47"},
        {R"({"id": "a", "counts": {"red": 2.5}})",
         "error: invalid type: floating point `2.5`, expected an integer at line 1 column 33"},
        {"{\"id\": \"\\u001b[31m\", \"color\": \"\\u001b\"}",
         "error: unknown variant `\\u001b`, expected `red` or `green-blue` at line 1 column 38"},
        {"\"a\"", "error: invalid type: string \"a\", expected record `Sample` at line 1 column 3"},
        {R"({"id": "a"} {})",
         "error: syntax error while parsing value - unexpected '{'; expected end "
         "of input at line 1 column 13"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_back(c.text), c.expected) << c.text;
}

TEST(JsonRecord, ReadsALongArrayInOrderAndNamesItsFirstBadItem) {
    // Long enough to be read in runs on several threads; item i stands on line i + 2.
    const auto document = [](int bad_a, int bad_b) {
        std::string text = R"({"id": "a", "inners": [)";
        for (int i = 0; i < 1000; ++i) {
            // A port of -1 is out of range for std::uint16_t, so items bad_a and bad_b fail to
            // read.
            const int port = i == bad_a || i == bad_b ? -1 : i;
            text += (i == 0 ? "\n" : ",\n") + std::string(R"({"name": "n)") + std::to_string(i) +
                    R"(", "port": )" + std::to_string(port) + "}";
        }
        return text + "]}";
    };
    const auto sample = read_json<Sample>(document(-1, -1));
    ASSERT_TRUE(sample) << sample.error().message();
    ASSERT_EQ(sample->inners.size(), 1000u);
    for (std::size_t i = 0; i < sample->inners.size(); ++i) {
        EXPECT_EQ(sample->inners[i].name, "n" + std::to_string(i));
        EXPECT_EQ(sample->inners[i].port, i);
    }
    const auto bad = read_json<Sample>(document(700, 300));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(),
              "invalid value: integer `-1`, expected an integer from 0 to 65535 at line 302 "
              "column 27");
}

TEST(JsonRecord, WritesPrettyInFieldOrder) {
    Sample sample;
    // A quote and a newline that must be escaped, after non-ASCII bytes that are written as they
    // are.
    sample.id = "caf\xC3\xA9 \"q\"\n";
    sample.color = Color::green_blue;
    // The second Inner has no port, so its object is written with its name only.
    sample.inners = {Inner{"x", 80}, Inner{"y", std::nullopt}};
    sample.counts = {{Color::green_blue, -1}, {Color::red, 2}};
    // Pretty is the default style: two-space indents, no final newline, and the empty flags map
    // stays on its key's line.
    auto written = write_json(sample);
    ASSERT_TRUE(written) << written.error().message();
    EXPECT_EQ(*written,
              "{\n"
              "  \"id\": \"caf\xC3\xA9 \\\"q\\\"\\n\",\n"
              "  \"color\": \"green-blue\",\n"
              "  \"inners\": [\n"
              "    {\n"
              "      \"name\": \"x\",\n"
              "      \"port\": 80\n"
              "    },\n"
              "    {\n"
              "      \"name\": \"y\"\n"
              "    }\n"
              "  ],\n"
              "  \"counts\": {\n"
              "    \"red\": 2,\n"
              "    \"green-blue\": -1\n"
              "  },\n"
              "  \"flags\": {}\n"
              "}");
    auto again = read_json<Sample>(*written);
    ASSERT_TRUE(again) << again.error().message();
    // Reading the pretty text and writing it again gives the same text, so nothing is lost or
    // reordered in the round trip.
    EXPECT_EQ(write_json(*again).value(), *written);
}

TEST(JsonRecord, RefusesToWriteTextThatIsNotUtf8) {
    Sample sample;
    // The byte 0xFF never occurs in UTF-8, so this id cannot be written.
    sample.id = "a\xFF";
    auto written = write_json(sample);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().line, 0u);
    EXPECT_NE(written.error().message().find("invalid UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace zavlin
