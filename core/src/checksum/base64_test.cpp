#include "checksum/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zavlin {
namespace {

TEST(Base64, EncodesWithStandardAlphabetAndPaddingAndDecodesBack) {
    struct Case {
        std::vector<unsigned char> bytes;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{'f', 'o', 'o', 'b'}, "Zm9vYg=="},
        {{'f', 'o', 'o', 'b', 'a'}, "Zm9vYmE="},
        {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
        {{0xfb, 0xff}, "+/8="},
        {{0xfb, 0xff, 0xbf}, "+/+/"},
        {{0x00, 0x00, 0x00}, "AAAA"},
        {{0xff, 0xff, 0xff, 0xfe}, "/////g=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(base64_decode(c.text), std::string(c.bytes.begin(), c.bytes.end())) << c.text;
    }
}

TEST(Base64, DecodesCanonicalTextOnly) {
    const char* const refused[] = {
        "Zh==",    // bits left over in the last character
        "Zm9=",    // the same before one "="
        "Zm9",     // not a whole group
        "Zm 9v",   // whitespace
        "Zm9v\n",  // a line end
        "Zg=a",    // padding inside
        "====",    // padding alone
        "Z===",    // more padding than a group can have
        "Zm-v",    // the URL alphabet
    };
    for (const char* text : refused) EXPECT_EQ(base64_decode(text), std::nullopt) << text;
}

}  // namespace
}  // namespace zavlin
