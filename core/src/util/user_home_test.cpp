#include "util/user_home.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

namespace fs = std::filesystem;

TEST(ExpandUserHome, ReplacesOnlyALeadingTilde) {
    const fs::path home("/home/ada");
    struct Case {
        const char* text;
        fs::path expanded;
    };
    const Case cases[] = {
        {"~", home},
        {"~/dev", home / "dev"},
        {"~ada/dev", "~ada/dev"},
        {"/srv/~/dev", "/srv/~/dev"},
        {"dev", "dev"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_user_home(c.text, home), c.expanded) << c.text;
}

}  // namespace
}  // namespace zavlin
