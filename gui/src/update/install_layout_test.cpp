// The app as `cmake --install` lays it out is a version folder the updater accepts: the layout a
// release archive must hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"
#include "update/install_root.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, CmakeInstallMakesAVersionFolder) {
    const char* build = std::getenv("ZAVLIN_BUILD_DIR");
    // The build folder comes from the environment, so the test cannot run outside ctest.
    ASSERT_NE(build, nullptr) << "run under ctest, which names the build folder";
    const testing::TempDir dir("zavlin-install");
    // The install goes into a "versions/0.1.0" folder inside a temporary directory.
    const fs::path folder = dir / "versions" / "0.1.0";

    testing::ChildSpec spec;
    spec.exe = ZAVLIN_CMAKE_COMMAND;
    spec.args = {"--install", build, "--prefix", folder.string()};
    spec.env = testing::inherited_environment([](std::string_view) { return false; });
    const testing::ChildRun run = testing::run_child(spec);
    // On a non-zero exit the child's output and errors are printed.
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    EXPECT_TRUE(check_version_folder(folder)) << "not a version folder";
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(folder))
        top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    // The names are sorted first because directory_iterator gives no fixed order, so the folder
    // must hold exactly these four entries.
    EXPECT_EQ(top, (std::vector<std::string>{"icons", "zavlin", "zavlin-gui", "zavlin-shim"}));
    EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "icon.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "icons" / "tray-symbolic.svg"));
}

}  // namespace
}  // namespace zavlin
