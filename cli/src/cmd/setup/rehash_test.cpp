// `zavlin rehash` on a temporary home.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/registry.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;
using test_support::TestHome;

TEST(RehashCommand, ReportsTheCacheAndDroppedProjects) {
    TestHome machine;
    const fs::path home = machine.home();
    const fs::path db = home / "shim.db";
    const auto first = machine.zavlin({"rehash"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "rebuilt 1 entries, 0 tool paths, " + std::to_string(fs::file_size(db)) +
                             " bytes \u2192 " + db.native() + "\n");

    // Two registered projects, one of them gone; the stale marker goes as well.
    ProjectRegistry registry;
    for (const char* name : {"kept", "gone"}) {
        fs::create_directories(machine.root() / name);
        registry.projects.emplace_back();
        registry.projects.back().path = machine.root() / name;
        registry.projects.back().name = name;
    }
    ASSERT_TRUE(save_registry(home, registry));
    fs::remove_all(machine.root() / "gone");
    test_support::write_text(home / "shim.stale", "node");

    const auto second = machine.zavlin({"rehash"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "rebuilt 2 entries, 0 tool paths, " + std::to_string(fs::file_size(db)) +
                              " bytes \u2192 " + db.native() +
                              "\n  1 registered project(s) no longer exist and were dropped\n");
    EXPECT_FALSE(fs::exists(home / "shim.stale"));
    auto after = load_registry(home);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->projects.size(), 1u);
    EXPECT_EQ(after->projects[0].name, "kept");
}

TEST(RehashCommand, FailedWriteIsTheErrorAndNothingElse) {
    TestHome machine;
    test_support::write_text(machine.home() / "projects.json", "{ broken");
    const auto run = machine.zavlin({"rehash"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
}

}  // namespace
}  // namespace zavlin
