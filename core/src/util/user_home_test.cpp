#include "util/user_home.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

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

TEST(UserHomeStop, KnowsTheHomeByItsTextAndItsRealPath) {
    const test_support::TempDir tmp;
    const fs::path real = tmp / "data/ada";
    fs::create_directories(real);
    fs::create_symlink(tmp / "data", tmp / "home");
    const fs::path linked = tmp / "home/ada/";
    struct Case {
        fs::path home;
        WalkStop stop;
    };
    const Case cases[] = {
        {linked, {linked, real}},
        {real, {real, real}},
        {tmp / "gone", {tmp / "gone", tmp / "gone"}},  // nothing to resolve
    };
    for (const Case& c : cases) EXPECT_EQ(user_home_stop(c.home), c.stop) << c.home;
}

}  // namespace
}  // namespace zavlin
