#include "install/staging.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(StagingFolder, IsHiddenNamedAfterTheVersionAndRemovedWithItsContent) {
    TempDir tmp;
    fs::path made;
    {
        auto staging = StagingFolder::create(tmp.path(), RuntimeKind::node, "22.11.0");
        ASSERT_TRUE(staging) << staging.error().message();
        made = staging->path();
        EXPECT_EQ(made.parent_path(), tmp.path());
        EXPECT_TRUE(std::regex_match(made.filename().string(),
                                     std::regex(R"(\.node-22\.11\.0-[A-Za-z0-9]{6})")))
            << made;
        EXPECT_EQ(staging->root(), made / "root");
        testing::write_text(staging->root() / "bin" / "node", "x");

        // Moving hands the folder over; only the last owner removes it.
        StagingFolder moved = std::move(*staging);
        EXPECT_TRUE(fs::exists(made));
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(StagingFolder, TwoInstallsOfOneVersionGetTheirOwnFolders) {
    TempDir tmp;
    auto first = StagingFolder::create(tmp.path(), RuntimeKind::pnpm, "9.1.0");
    auto second = StagingFolder::create(tmp.path(), RuntimeKind::pnpm, "9.1.0");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
}

TEST(StagingFolder, AMissingRuntimesFolderIsAnIoErrorNamingIt) {
    TempDir tmp;
    const fs::path runtimes = tmp / "missing";
    const auto staging = StagingFolder::create(runtimes, RuntimeKind::bun, "1.1.0");
    ASSERT_FALSE(staging);
    EXPECT_EQ(staging.error().message(),
              "io error at " + runtimes.string() + ": No such file or directory");
}

}  // namespace
}  // namespace zavlin
