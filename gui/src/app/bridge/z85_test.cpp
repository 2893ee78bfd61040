/*
 * Checks Z85 encoding against fixed cases: empty input, the RFC sample, all-zero and all-one bits,
 * and lengths that are not multiples of four.
 */
#include "app/bridge/z85.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zavlin::gui {
namespace {

TEST(Z85Encode, EncodesGroupsOfFourBytes) {
    struct Case {
        std::vector<unsigned char> bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},  // the RFC's example
        {{0, 0, 0, 0}, "00000"},
        {{0xff, 0xff, 0xff, 0xff}, "%nSc0"},
        {{1, 2, 3}, std::nullopt},
        {{1, 2, 3, 4, 5}, std::nullopt},
    };
    // A std::nullopt case compares equal only to a result that holds no text.
    for (const auto& c : cases) EXPECT_EQ(z85_encode(c.bytes), c.text);
}

}  // namespace
}  // namespace zavlin::gui
