/*
 * Checks that the built-in bundle is PEM text that begins with a certificate and holds more than
 * 50 of them.
 */
#include "http/ca_bundle.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace zavlin {
namespace {

TEST(CaBundle, HoldsManyPemCertificates) {
    const auto bytes = builtin_ca_bundle();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
    EXPECT_TRUE(text.starts_with(begin));
    std::size_t count = 0;
    // Searching again from one past each match counts every BEGIN marker exactly once.
    for (auto at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at + 1)) {
        ++count;
    }
    EXPECT_GT(count, 50u);
}

}  // namespace
}  // namespace zavlin
