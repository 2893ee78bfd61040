/*
 * Checks that generated keys are 20 Z85 characters, differ between draws, and match only their own
 * exact text.
 */
#include "app/bridge/invoke_key.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace zavlin::gui {
namespace {

TEST(InvokeKey, IsTwentyZ85CharactersDrawnAfreshEachTime) {
    constexpr std::string_view alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    const auto first = InvokeKey::generate();
    const auto second = InvokeKey::generate();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->text().size(), 20u);
    EXPECT_EQ(first->text().find_first_not_of(alphabet), std::string::npos);
    EXPECT_NE(first->text(), second->text());
}

TEST(InvokeKey, MatchesOnlyItsOwnText) {
    const auto key = InvokeKey::generate();
    ASSERT_TRUE(key);
    const std::string text = key->text();
    std::string last_changed = text;
    // The last character becomes '0' or '1', whichever it is not, so the text differs in exactly
    // one place.
    last_changed.back() = last_changed.back() == '0' ? '1' : '0';
    EXPECT_TRUE(key->matches(text));
    // Empty, one short, one long, last character changed, and twenty spaces (outside the alphabet)
    // must all fail.
    for (const std::string& other :
         {std::string(), text.substr(0, 19), text + "x", last_changed, std::string(20, ' ')})
        EXPECT_FALSE(key->matches(other)) << other;
}

}  // namespace
}  // namespace zavlin::gui
