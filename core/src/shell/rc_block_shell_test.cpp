// The rendered block run by the real shells: whatever the home folder is called, the shims folder
// lands on PATH exactly as named and nothing in its name is run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/rc_block.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/process.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Runs `script` in `shell` without the user's configuration; returns what it printed.
ProcessOutput run_in(Shell shell, const std::string& script, const fs::path& sandbox) {
    std::vector<std::string> argv;
    switch (shell) {
        case Shell::bash:
            argv = {"bash", "--norc", "--noprofile", "-c", script};
            break;
        case Shell::zsh:
            argv = {"zsh", "-f", "-c", script};
            break;
        // fish turns fish_user_paths into PATH through its own start-up files, so it starts with
        // them, its configuration and data folders moved into the sandbox.
        case Shell::fish:
            argv = {"fish", "-c", script};
            break;
    }
    const std::vector<EnvSetting> env = {
        {"HOME", sandbox.native()},
        {"XDG_CONFIG_HOME", (sandbox / ".config").native()},
        {"XDG_DATA_HOME", (sandbox / ".local/share").native()},
        {"XDG_CACHE_HOME", (sandbox / ".cache").native()},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
    };
    auto ran = run_process(argv, env);
    EXPECT_TRUE(ran) << argv[0] << " could not be started (scripts/install-deps.sh installs it): "
                     << (ran ? "" : ran.error().message());
    return ran ? *ran : ProcessOutput{};
}

// Prints the first entry of PATH after the block has run.
std::string first_path_entry(Shell shell, const std::string& block, const fs::path& sandbox) {
    const std::string print = shell == Shell::fish ? "printf '%s' $PATH[1]\n"
                                                   : "printf '%s' \"${PATH%%:/usr/local/bin*}\"\n";
    const ProcessOutput out = run_in(shell, block + print, sandbox);
    EXPECT_TRUE(out.succeeded()) << shell_name(shell) << ": " << out.err;
    EXPECT_EQ(out.err.find("INJECTED"), std::string::npos) << out.err;
    return out.out;
}

TEST(RcBlockInShells, HostileHomeFoldersStayLiteral) {
    struct Case {
        const char* name;
        bool fish;  // fish_add_path itself cannot take a folder holding a line break
    };
    const Case cases[] = {
        {"plain", true},
        {"with space", true},
        {"dq\"uote", true},
        {"$HOME", true},
        {"$(echo INJECTED >&2)", true},
        {"`echo INJECTED >&2`", true},
        {"back\\slash", true},
        {"it's", true},
        {"'; echo INJECTED >&2; '", true},
        {"\"; echo INJECTED >&2; \"", true},
        {"bang!!", true},
        {"tab\there", true},
        {"line\nbreak", false},
        {"all \" $ ` \\ ' ! of them", true},
    };
    const TempDir sandbox;
    for (const auto& c : cases) {
        const fs::path bin = sandbox.path() / c.name / ".zavlin" / "bin";
        fs::create_directories(bin);
        for (const Shell shell : k_all_shells) {
            if (shell == Shell::fish && !c.fish) continue;
            const std::string block = render_rc_block(shell, bin);
            EXPECT_EQ(first_path_entry(shell, block, sandbox.path()), bin.native())
                << shell_name(shell) << " with " << block;
        }
    }
}

}  // namespace
}  // namespace zavlin
