#include "workflow/uninstall_runtime.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/home.hpp"
#include "model/installed.hpp"
#include "testing/temp_dir.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// The hidden entries of `runtimes`.
std::vector<std::string> hidden_in(const fs::path& runtimes) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(runtimes)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) hidden.push_back(name);
    }
    return hidden;
}

// The program asked to end (the desktop app's Quit) while an uninstall runs: the version folder,
// already out of the inventory's sight, is left hidden rather than deleted entry by entry, and
// the next uninstall sweeps it.
TEST(UninstallRuntime, QuitLeavesTheHiddenVersionFolderToTheNextUninstall) {
    const test_support::TempDir tmp("zavlin-uninstall");
    const fs::path home = tmp / "zavlin";
    ASSERT_TRUE(ensure_home_dirs(home));
    const fs::path version = version_dir(home, RuntimeKind::node, "20.11.1");
    test_support::write_text(version / "bin/node", "node");
    test_support::write_text(version / "lib/node_modules/npm/package.json", "{}");

    // The request lasts for the process, so the uninstall runs in a child, which exits with 0
    // when it succeeded.
    const pid_t child = ::fork();
    if (child == 0) {
        request_interrupt();
        ::_exit(uninstall_runtime(home, RuntimeKind::node, *parse_version("20.11.1")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The version is no longer listed; its files wait, hidden.
    EXPECT_FALSE(fs::exists(version));
    EXPECT_TRUE(list_installed(home, RuntimeKind::node)->empty());
    const fs::path runtimes = runtimes_dir(home);
    const std::vector<std::string> hidden = hidden_in(runtimes);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden[0].starts_with(".node-20.11.1-")) << hidden[0];
    EXPECT_TRUE(fs::is_regular_file(runtimes / hidden[0] / "lib/node_modules/npm/package.json"));

    // Any later uninstall, even of a version that is not there, sweeps it.
    ASSERT_TRUE(uninstall_runtime(home, RuntimeKind::node, *parse_version("18.0.0")));
    EXPECT_EQ(hidden_in(runtimes), std::vector<std::string>{});
}

}  // namespace
}  // namespace zavlin
