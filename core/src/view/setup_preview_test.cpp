#include "view/setup_preview.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_block.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "workflow/core_context.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;

// A home folder and a user's home inside a temporary folder, with the environment pointing there.
class SetupPreviewBuild : public ::testing::Test {
protected:
    test_support::TempDir m_root{"zavlin-setup-preview"};
    fs::path m_user = m_root / "user";
    fs::path m_home = m_root / "zv";
    ScopedEnv m_env_home{"HOME", m_user.c_str()};
    ScopedEnv m_env_zavlin{"ZAVLIN_HOME", m_home.c_str()};
    ScopedEnv m_env_shell{"SHELL", nullptr};

    SetupPreview preview() {
        auto context = open_core_context();
        EXPECT_TRUE(context) << context.error().message();
        auto status = compute_setup_status(m_home);
        EXPECT_TRUE(status);
        auto built = build_setup_preview(*context, *status);
        EXPECT_TRUE(built) << built.error().message();
        return *built;
    }

    void install(RuntimeKind kind, const std::string& version) {
        test_support::write_text(version_dir(m_home, kind, version) / "bin" / "x", "");
    }
};

TEST_F(SetupPreviewBuild, DescribesTheShellOfTheEnvironment) {
    struct Case {
        const char* shell_env;
        Shell shell;
        fs::path rc;
    };
    const Case cases[] = {
        {nullptr, Shell::zsh, m_user / ".zshrc"},
        {"/bin/ksh", Shell::zsh, m_user / ".zshrc"},
        {"/usr/bin/fish", Shell::fish, m_user / ".config/fish/config.fish"},
        {"/bin/bash", Shell::bash, m_user / ".bash_profile"},
    };
    for (const auto& c : cases) {
        ScopedEnv shell("SHELL", c.shell_env);
        const SetupPreview p = preview();
        EXPECT_EQ(p.shell, shell_name(c.shell));
        EXPECT_EQ(p.rc_file, c.rc.native());
        EXPECT_EQ(p.bin_dir, (m_home / "bin").native());
        EXPECT_EQ(p.block, render_rc_block(c.shell, m_home / "bin"));
        EXPECT_FALSE(p.already_configured);
        EXPECT_FALSE(p.shims_installed);
    }
}

TEST_F(SetupPreviewBuild, InstallsNodeOnlyWhenNoNodeIsThere) {
    const SetupPreview empty = preview();
    EXPECT_TRUE(empty.will_install_runtime);
    EXPECT_EQ(empty.shim_names.size(), sorted_managed_commands().size());
    EXPECT_TRUE(std::is_sorted(empty.shim_names.begin(), empty.shim_names.end()));

    install(RuntimeKind::bun, "1.1.0");
    EXPECT_TRUE(preview().will_install_runtime);
    install(RuntimeKind::node, "20.11.1");
    EXPECT_FALSE(preview().will_install_runtime);
}

TEST_F(SetupPreviewBuild, JsonKeepsFieldOrder) {
    const SetupPreview p{
        .shell = "zsh",
        .rc_file = "/u/.zshrc",
        .bin_dir = "/z/bin",
        .block = "a\nb\n",
        .already_configured = true,
        .shims_installed = false,
        .will_install_runtime = true,
        .shim_names = {"bun", "node"},
    };
    auto json = encode_json_document(p, "preview");
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({
  "shell": "zsh",
  "rc_file": "/u/.zshrc",
  "bin_dir": "/z/bin",
  "block": "a\nb\n",
  "already_configured": true,
  "shims_installed": false,
  "will_install_runtime": true,
  "shim_names": [
    "bun",
    "node"
  ]
})");
}

}  // namespace
}  // namespace zavlin
