/*
 * Checks that each severity's name parses back to it, that enumerator order is comparison order,
 * and that name lookup is exact and case-sensitive.
 */
#include "model/severity.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(Severity, NamesRoundTripInAscendingOrder) {
    const Severity all[] = {Severity::unknown, Severity::low, Severity::medium, Severity::high,
                            Severity::critical};
    for (Severity s : all) EXPECT_EQ(severity_from_name(severity_name(s)), s);
    EXPECT_EQ(severity_name(Severity::medium), "medium");
    EXPECT_LT(Severity::high, Severity::critical);
    EXPECT_LT(Severity::unknown, Severity::low);
    EXPECT_FALSE(severity_from_name("High"));
    EXPECT_FALSE(severity_from_name("moderate"));
}

}  // namespace
}  // namespace zavlin
