/*
 * Tests that floats are written as their shortest decimal text, read back as the same float, and
 * are read only from JSON numbers.
 */
#include "util/json_float.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "util/json_record.hpp"

namespace zavlin {
namespace {

TEST(JsonFloat, WrittenAsTheShortestTextOfTheFloat) {
    const std::pair<float, std::string_view> cases[] = {
        {7.3F, "7.3"},
        {9.8F, "9.8"},
        {7.0F, "7"},
        {0.0F, "0"},
        {0.1F, "0.1"},
        {10.0F, "10"},
        {-2.5F, "-2.5"},
        {5.3F, "5.3"},
        {1e-5F, "1e-05"},
        {3.4028235e38F, "3.4028235e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(float_json_value(value).dump(), text) << text;
        // NaN and infinity are written as null, which does not read as a float, so their round
        // trip is skipped.
        if (text == "null") continue;
        const auto back = read_json<float>(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, value) << text;
    }
}

TEST(JsonFloat, ReadsAnyNumberOnly) {
    EXPECT_EQ(*read_json<float>("7"), 7.0F);
    // The long double text for 7.3F narrows back to exactly 7.3F.
    EXPECT_EQ(*read_json<float>("7.300000190734863"), 7.3F);
    EXPECT_FALSE(read_json<float>("\"7.3\""));
    EXPECT_FALSE(read_json<float>("null"));
    // null is refused for a plain float but reads as an empty optional.
    EXPECT_EQ(*read_json<std::optional<float>>("null"), std::nullopt);
}

}  // namespace
}  // namespace zavlin
