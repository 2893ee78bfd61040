#include "checksum/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavlin {
namespace {

TEST(Base64, EncodesWithStandardAlphabetAndPadding) {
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
        {{0x00, 0x00, 0x00}, "AAAA"},
        {{0xff, 0xff, 0xff, 0xfe}, "/////g=="},
    };
    for (const auto& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
}

}  // namespace
}  // namespace zavlin
