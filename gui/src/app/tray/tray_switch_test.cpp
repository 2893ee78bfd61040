// Switching the global default from the tray, against a temporary home.

#include "app/tray/tray_switch.hpp"

#include <gtest/gtest.h>

#include "model/config.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using zavlin::test_support::write_text;

// Each test gets a fresh home at root/user/.zavlin with node 18.20.4 and 22.11.0 installed. The
// defaults are node 22.11.0 and bun 1.1.30, so bun has a default but no installed version.
class TraySwitch : public ::testing::Test {
protected:
    TraySwitch() {
        fs::create_directories(user);
        env.set("HOME", user.string());
        // With ZAVLIN_HOME unset and HOME pointing at `user`, the code under test and the `home`
        // path below refer to the same folder.
        env.set("ZAVLIN_HOME", std::nullopt);
        zavlin::test_support::add_installed(home, RuntimeKind::node, "18.20.4");
        zavlin::test_support::add_installed(home, RuntimeKind::node, "22.11.0");
        Config config;
        config.defaults = {{RuntimeKind::node, "22.11.0"}, {RuntimeKind::bun, "1.1.30"}};
        EXPECT_TRUE(save_config(home, config));
    }

    std::optional<std::string> node_default() const {
        auto config = load_config(home);
        // Returns "unreadable" when config.json does not load, so a broken config shows up as a
        // mismatch in the assertions instead of a crash.
        return config ? configured_default(config->defaults, RuntimeKind::node) : "unreadable";
    }

    // Declaration order matters: `user` and `home` are built from `root`, so `root` must be
    // declared, and thus initialized, first.
    zavlin::test_support::TempDir root{"zavlin-tray-switch"};
    fs::path user = root / "user";
    fs::path home = user / ".zavlin";
    ScopedEnvironment env;
};

TEST_F(TraySwitch, MakesTheVersionTheDefaultAndRebuildsTheCache) {
    const TraySwitchOutcome outcome = switch_default_from_tray("node@18.20.4");
    EXPECT_TRUE(outcome.reached_save);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(node_default(), "18.20.4");
    EXPECT_TRUE(fs::is_regular_file(home / "shim.db"));
    // The other defaults stay as they were.
    EXPECT_EQ(configured_default(load_config(home)->defaults, RuntimeKind::bun), "1.1.30");
}

TEST_F(TraySwitch, ChangesNothingWhenTheChoiceCannotBeMade) {
    const struct {
        const char* spec;
        const char* error;
    } cases[] = {
        {"node@16.20.2", "node@16.20.2 is not installed"},
        {"bun@1.1.30", "bun@1.1.30 is not installed"},
        {"lua@5.4.0", "lua"},
        {"node@not a version", "not a version"},
    };
    for (const auto& c : cases) {
        const TraySwitchOutcome outcome = switch_default_from_tray(c.spec);
        EXPECT_FALSE(outcome.reached_save) << c.spec;
        ASSERT_TRUE(outcome.error) << c.spec;
        EXPECT_NE(outcome.error->find(c.error), std::string::npos) << *outcome.error;
        EXPECT_EQ(node_default(), "22.11.0") << c.spec;
    }
    // None of the failing cases rebuilt the shim cache.
    EXPECT_FALSE(fs::exists(home / "shim.db"));

    // A version removed since the menu was built.
    fs::remove_all(home / "runtimes" / "node" / "18.20.4");
    // Deleting the runtime folder makes a spec that succeeded earlier fail at the match step.
    EXPECT_FALSE(switch_default_from_tray("node@18.20.4").reached_save);

    // A config.json that does not decode is left alone.
    write_text(home / "config.json", "{ broken");
    const TraySwitchOutcome broken = switch_default_from_tray("node@22.11.0");
    EXPECT_FALSE(broken.reached_save);
    EXPECT_TRUE(broken.error);
    // The broken file is byte-for-byte unchanged, so nothing was written over it.
    EXPECT_EQ(zavlin::test_support::read_text(home / "config.json"), "{ broken");
}

TEST_F(TraySwitch, ReportsAFailedSaveOrRehashAfterTheMatch) {
    // A folder where shim.db belongs cannot be replaced by the new file: the default stays saved.
    write_text(home / "shim.db" / "in-the-way", "");
    const TraySwitchOutcome unhashed = switch_default_from_tray("node@18.20.4");
    EXPECT_TRUE(unhashed.reached_save);
    EXPECT_TRUE(unhashed.error);
    EXPECT_EQ(node_default(), "18.20.4");

    // A folder where config.json's lock belongs: nothing is saved.
    fs::remove(home / "config.json.lock");
    // The lock path becomes a folder, so taking the lock fails. reached_save is still true because
    // the match succeeded, and the default stays 18.20.4 from the previous switch.
    write_text(home / "config.json.lock" / "in-the-way", "");
    const TraySwitchOutcome unsaved = switch_default_from_tray("node@22.11.0");
    EXPECT_TRUE(unsaved.reached_save);
    EXPECT_TRUE(unsaved.error);
    EXPECT_EQ(node_default(), "18.20.4");
}

}  // namespace
}  // namespace zavlin::gui
