// setup_status, setup_preview, doctor and setup_now against a temporary home, installing the
// built launcher and command-line tool.

#include "commands/bodies/setup_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands/bodies/bundled_programs.hpp"
#include "commands/testing/command_fixture.hpp"
#include "model/home.hpp"
#include "model/runtime_kind.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using zavlin::test_support::read_text;
using zavlin::test_support::write_text;

// Gives the permission and special bits (mask 07777) of the path, or 0 when stat fails, so a
// missing file compares unequal to any expected mode.
unsigned mode_of(const fs::path& path) {
    struct ::stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

class SetupCommands : public test_support::CommandFixture {
protected:
    SetupCommands() {
        // setup_now finds the built launcher and tool through these variables instead of searching
        // beside the test binary.
        m_env.set("ZAVLIN_SHIM", std::string(ZAVLIN_SHIM_PATH));
        m_env.set("ZAVLIN_CLI", std::string(ZAVLIN_CLI_PATH));
    }

    // The rc file the tests expect for the bash shell that setup_status reports.
    fs::path rc() const { return user() / ".bash_profile"; }
};

TEST_F(SetupCommands, StatusPreviewAndDoctorOfAnUntouchedMachine) {
    // Nothing is installed yet; the expected cli_path lies under home()/libexec even though no
    // file is there.
    EXPECT_EQ(value_of("setup_status").dump(),
              R"({"shims_installed":false,"configured":false,"on_path":false,"shell":"bash",)"
              R"("rc_file":")" +
                  rc().string() + R"(","bin_dir":")" + (home() / "bin").string() + R"(","home":")" +
                  home().string() + R"(","cli_path":")" + (home() / "libexec" / "zavlin").string() +
                  R"(","stale_cache":false})");

    const ordered_json preview = value_of("setup_preview");
    // The block puts home()/bin ahead of the existing PATH and aliases zv to zavlin.
    EXPECT_EQ(preview["block"], "# >>> zavlin >>>\nexport PATH=\"" + (home() / "bin").string() +
                                    ":$PATH\"\nalias zv=\"zavlin\"\n# <<< zavlin <<<\n");
    EXPECT_EQ(preview["will_install_runtime"], true);
    // One shim name per managed command: ten of them.
    EXPECT_EQ(preview["shim_names"].size(), 10u);

    // No node anywhere on the PATH: the shadow check passes.
    m_env.set("PATH", (user() / "empty").string());
    const ordered_json doctor = value_of("doctor");
    // Five of the nine checks fail on a machine where nothing is set up.
    EXPECT_EQ(doctor["problems"], 5);
    EXPECT_EQ(doctor["checks"].size(), 9u);
    // None of the read-only commands creates the home folder.
    EXPECT_FALSE(fs::exists(home()));
}

TEST_F(SetupCommands, SetupNowInstallsTheProgramsAndTheBlock) {
    // A node version is already installed, so setup_now installs none and installed_runtime is
    // null.
    zavlin::test_support::add_installed(home(), RuntimeKind::node, "22.11.0");
    EXPECT_EQ(value_of("setup_now", {{"writeRc", true}}).dump(),
              R"({"shims":10,"shell":"bash","rc_file":")" + rc().string() +
                  R"(","rc_outcome":"added","installed_runtime":null,"needs_new_terminal":true})");

    // The launcher is a copy, the tool a link to the program given, and every shim a hard link.
    const fs::path libexec = home() / "libexec";
    EXPECT_EQ(read_text(libexec / "zavlin-shim"), read_text(ZAVLIN_SHIM_PATH));
    EXPECT_EQ(mode_of(libexec / "zavlin-shim"), 0755u);
    EXPECT_EQ(fs::read_symlink(libexec / "zavlin"), fs::path(ZAVLIN_CLI_PATH));
    EXPECT_EQ(fs::read_symlink(home() / "bin" / "zavlin"), libexec / "zavlin");
    for (const std::string_view name : sorted_managed_commands())
        EXPECT_EQ(fs::hard_link_count(home() / "bin" / name), 11u) << name;
    // The rc file is written readable and writable by its owner only.
    EXPECT_EQ(mode_of(rc()), 0600u);
    EXPECT_NE(read_text(rc()).find("# >>> zavlin >>>"), std::string::npos);
    // The shim database exists, so the rehash ran after the other steps.
    EXPECT_TRUE(fs::exists(shim_db_path(home())));
    EXPECT_EQ(value_of("setup_status")["shims_installed"], true);

    // Again: the block is there already; without writeRc the file is not looked at.
    EXPECT_EQ(value_of("setup_now", {{"writeRc", true}})["rc_outcome"], "unchanged");
    // Without writeRc the shell fields stay null and no new terminal is needed.
    EXPECT_EQ(value_of("setup_now", {{"writeRc", false}}).dump(),
              R"({"shims":10,"shell":null,"rc_file":null,"rc_outcome":null,)"
              R"("installed_runtime":null,"needs_new_terminal":false})");
}

TEST_F(SetupCommands, SetupNowInstallsNodeWhenNoneIsInstalled) {
    FixtureServer server;
    zavlin::test_support::ReleaseFixtures releases(server);
    releases.add({RuntimeKind::node, "20.18.0", "iron"});
    serve_from(server.base_url());
    // An installed bun does not count, so node is still installed.
    zavlin::test_support::add_installed(home(), RuntimeKind::bun, "1.1.0");

    const ordered_json result = value_of("setup_now", {{"writeRc", false}});
    EXPECT_EQ(result["installed_runtime"], "node 20.18.0");
    const auto events = m_host.events();
    ASSERT_FALSE(events.empty());
    // The download reports progress through host events: first the install-progress event, last a
    // payload with done true.
    EXPECT_EQ(events.front().event, "zavlin://install-progress");
    EXPECT_EQ(events.back().payload["done"], true);
}

// The shims and the block stay; the cache is not rebuilt.
TEST_F(SetupCommands, AFailingNodeInstallKeepsWhatWasDone) {
    FixtureServer server;
    // The node release index answers 404, so installing node@lts fails after the shims and the
    // block are written.
    server.route("/node/index.json", FixtureResponse::status_only(404));
    serve_from(server.base_url());

    EXPECT_EQ(error_of("setup_now", {{"writeRc", true}}),
              "the shims are installed, but Node could not be: unexpected response from " +
                  server.url("/node/index.json") + ": HTTP 404");
    EXPECT_TRUE(fs::exists(home() / "bin" / "node"));
    EXPECT_NE(read_text(rc()).find("# >>> zavlin >>>"), std::string::npos);
    // A failed step stops setup_now before the rehash, so no shim database is written.
    EXPECT_FALSE(fs::exists(shim_db_path(home())));
}

TEST_F(SetupCommands, SetupNowNeedsTheBundledPrograms) {
    // The shim variable names a missing path, so lookup fails before anything is written and
    // home() is never created.
    m_env.set("ZAVLIN_SHIM", (user() / "missing").string());
    EXPECT_EQ(error_of("setup_now", {{"writeRc", true}}),
              "could not find the zavlin-shim binary that ships with this app. Reinstall zavlin, "
              "or set ZAVLIN_SHIM to its path.");
    EXPECT_FALSE(fs::exists(home()));
}

class BundledPrograms : public ::testing::Test {
protected:
    BundledPrograms() {
        // Both variables are unset so the lookup beside the app is what gets tested.
        env.set("ZAVLIN_SHIM", std::nullopt);
        env.set("ZAVLIN_CLI", std::nullopt);
    }

    // The app's three programs in `folder`.
    static fs::path install_app(const fs::path& folder) {
        for (const char* name : {"zavlin-gui", "zavlin", "zavlin-shim"})
            write_text(folder / name, "#!/bin/sh\n");
        return folder / "zavlin-gui";
    }

    zavlin::test_support::TempDir root{"zavlin-bundle"};
    ScopedEnvironment env;
};

TEST_F(BundledPrograms, AreFoundBesideTheApp) {
    const fs::path gui = install_app(root / "bin");
    auto found = locate_bundled_programs(gui);
    ASSERT_TRUE(found) << found.error().text;
    EXPECT_EQ(found->shim, root / "bin" / "zavlin-shim");
    EXPECT_EQ(found->cli, root / "bin" / "zavlin");

    // The variables win when they name a regular file; a folder is passed over.
    write_text(root / "other" / "zavlin", "#!/bin/sh\n");
    // The CLI variable names a regular file and wins; the shim variable names a folder and is
    // passed over for the file beside the app.
    env.set("ZAVLIN_CLI", (root / "other" / "zavlin").string());
    env.set("ZAVLIN_SHIM", (root / "other").string());
    found = locate_bundled_programs(gui);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cli, root / "other" / "zavlin");
    EXPECT_EQ(found->shim, root / "bin" / "zavlin-shim");

    // With no shim beside the app and no usable variable the lookup fails with the reinstall hint.
    fs::remove(root / "bin" / "zavlin-shim");
    EXPECT_EQ(locate_bundled_programs(gui).error().text,
              "could not find the zavlin-shim binary that ships with this app. Reinstall zavlin, "
              "or set ZAVLIN_SHIM to its path.");
}

// Linked through `current`, the tool stays reachable after an update replaces the version.
TEST_F(BundledPrograms, TheToolOfAnInstalledAppIsReachedThroughCurrent) {
    const fs::path version = root / "app" / "versions" / "0.1.0";
    install_app(version);
    // A relative link: current points to versions/0.1.0 inside the app folder.
    fs::create_directory_symlink(fs::path("versions") / "0.1.0", root / "app" / "current");

    auto found = locate_bundled_programs(root / "app" / "current" / "zavlin-gui");
    ASSERT_TRUE(found);
    // The tool keeps the path through current while the launcher is the file in the version folder
    // itself.
    EXPECT_EQ(found->cli, root / "app" / "current" / "zavlin");
    EXPECT_EQ(found->shim, version / "zavlin-shim");

    // Started from an older version than `current` names: that version's own tool.
    install_app(root / "app" / "versions" / "0.0.9");
    found = locate_bundled_programs(root / "app" / "versions" / "0.0.9" / "zavlin-gui");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->cli, root / "app" / "versions" / "0.0.9" / "zavlin");
}

}  // namespace
}  // namespace zavlin::gui
