/*
 * Pins format_bytes at the unit boundaries, on ties rounded half to even, and at the largest
 * 64-bit count.
 */
#include "ui/bytes.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zavlin {
namespace {

TEST(FormatBytes, UsesOneDecimalRoundedHalfToEven) {
    constexpr std::uint64_t k_kib = 1024;
    struct Case {
        std::uint64_t bytes;
        const char* expected;
    };
    // 1048575 bytes stays in KB, because 1023.999 is below 1024, yet it prints 1024.0. The maximum
    // becomes 2^64 as a double, which is 16777216 TB.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1280, "1.2 KB"},  // 1.25: the tie goes to the even digit
        {1536, "1.5 KB"},
        {1792, "1.8 KB"},  // 1.75
        {1996, "1.9 KB"},
        {k_kib * k_kib - 1, "1024.0 KB"},
        {k_kib * k_kib, "1.0 MB"},
        {5 * k_kib * k_kib * k_kib / 2, "2.5 GB"},
        {k_kib * k_kib * k_kib * k_kib, "1.0 TB"},
        {k_kib * k_kib * k_kib * k_kib * k_kib, "1024.0 TB"},
        {std::numeric_limits<std::uint64_t>::max(), "16777216.0 TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_bytes(c.bytes), c.expected) << c.bytes;
}

}  // namespace
}  // namespace zavlin
