#include "util/utf8.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(Utf8, ValidatesAndReplacesMaximalInvalidSequences) {
    struct Case {
        std::string in;
        bool valid;
        std::string lossy;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        {"a\xFF" "b", false, "a" + r + "b"},
        {"\xC0\xAF", false, r + r},                  // overlong
        {"\xED\xA0\x80", false, r + r + r},          // surrogate
        {"\xE2\x82", false, r},                      // truncated at the end
        {"\xE2\x82x", false, r + "x"},               // truncated before ASCII
        {"\xF4\x90\x80\x80", false, r + r + r + r},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
    }
}

}  // namespace
}  // namespace zavlin
