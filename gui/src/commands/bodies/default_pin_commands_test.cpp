// set_default, pin and unpin against a temporary home with installed versions.

#include "commands/bodies/default_pin_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "commands/testing/command_fixture.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/audit_fixtures.hpp"
#include "testing/child_process.hpp"
#include "testing/temp_dir.hpp"
#include "util/file_lock.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using zavlin::test_support::read_text;
using zavlin::test_support::write_text;

// Each test starts from a home with node 20.11.1, 20.18.0 and 22.11.0 and bun 1.1.0 installed, and
// an empty project folder dev/app under the user's folder.
class DefaultAndPins : public test_support::CommandFixture {
protected:
    DefaultAndPins() {
        for (const char* version : {"20.11.1", "20.18.0", "22.11.0"})
            zavlin::test_support::add_installed(home(), RuntimeKind::node, version);
        zavlin::test_support::add_installed(home(), RuntimeKind::bun, "1.1.0");
        project = user() / "dev" / "app";
        fs::create_directories(project);
    }

    fs::path rc() const { return project / ".zavlinrc"; }

    fs::path project;
};

TEST_F(DefaultAndPins, SetDefaultStoresTheNewestMatchingVersion) {
    // node@20 selects 20.18.0, the newest 20 release installed, and the call also leaves a shim.db
    // behind.
    EXPECT_EQ(value_of("set_default", {{"spec", "node@20"}}), "node@20.18.0");
    EXPECT_EQ(load_config(home())->defaults.at(RuntimeKind::node), "20.18.0");
    EXPECT_TRUE(fs::exists(shim_db_path(home())));

    EXPECT_EQ(error_of("set_default", {{"spec", " node@16 "}}),
              "no installed runtime matches  node@16 ");
    // A spec that does not parse fails on its text, and the stored default stays as it was.
    EXPECT_EQ(error_of("set_default", {{"spec", "node@^x"}}).rfind("invalid runtime spec `^x`", 0),
              0u);
    EXPECT_EQ(load_config(home())->defaults.at(RuntimeKind::node), "20.18.0");
}

TEST_F(DefaultAndPins, PinRewritesTheLinesOfThePinnedRuntimes) {
    // In each case the old line of a pinned runtime goes, the other lines stay, and the new pins
    // are appended in spec order; unrecognised lines such as "Nodejs 18" stay, CRLF becomes LF,
    // and no specs on no file still writes a file holding one newline.
    const struct {
        std::optional<std::string> before;  // none: no file
        std::vector<std::string> specs;
        std::string after;
    } cases[] = {
        {"node 18.20.4\n# team\nbun 1.1.0\n", {"node@20"}, "# team\nbun 1.1.0\nnode 20.18.0\n"},
        {std::nullopt, {"node@20", "node@22"}, "node 20.18.0\nnode 22.11.0\n"},
        {"Nodejs 18\r\nnode@18\n", {"bun@1"}, "Nodejs 18\nnode@18\nbun 1.1.0\n"},
        {std::nullopt, {}, "\n"},
    };
    for (const auto& c : cases) {
        fs::remove(rc());
        if (c.before) write_text(rc(), *c.before);
        EXPECT_EQ(value_of("pin", {{"project", project.string()}, {"specs", c.specs}}),
                  rc().string());
        EXPECT_EQ(read_text(rc()), c.after) << c.before.value_or("(none)");
    }

    // The folder was not registered: its record is made, named after it, and pinned.
    const auto registry = load_registry(home());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->projects.size(), 1u);
    EXPECT_EQ(registry->projects[0].path, project);
    EXPECT_EQ(registry->projects[0].name, "app");
    EXPECT_TRUE(registry->projects[0].pinned);
}

// Every spec is resolved before anything is written; a file that is not text is left alone.
TEST_F(DefaultAndPins, PinRefusesWithoutWriting) {
    write_text(user() / "file", "x");
    // These bytes are not UTF-8, so a strict read fails and the file must stay exactly as written.
    const std::string not_utf8 = "node 18\n# caf\xe9\n";
    const struct {
        std::string project;
        std::vector<std::string> specs;
        std::optional<std::string> before;
        std::string error;
    } cases[] = {
        {project.string(), {"node@20", "node@16"}, "bun 1.1.0\n", "no node release matches `16`"},
        {project.string(),
         {"node@20", "npm@1"},
         std::nullopt,
         "unknown runtime `npm` (expected one of: node, bun, deno, pnpm, yarn)"},
        {(user() / "file").string(),
         {"node@20"},
         std::nullopt,
         (user() / "file").string() + " is not a directory"},
        {(user() / "missing").string(),
         {"node@20"},
         std::nullopt,
         (user() / "missing").string() + " is not a directory"},
        {project.string(),
         {"node@20"},
         not_utf8,
         "io error at " + rc().string() + ": stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        fs::remove(rc());
        if (c.before) write_text(rc(), *c.before);
        EXPECT_EQ(error_of("pin", {{"project", c.project}, {"specs", c.specs}}), c.error);
        // A file exists afterwards exactly when one existed before, and it is byte for byte the
        // same.
        EXPECT_EQ(fs::exists(rc()), c.before.has_value());
        if (c.before) {
            EXPECT_EQ(read_text(rc()), *c.before);
        }
    }
    // No case created a registry, so no failing pin registered the folder.
    EXPECT_FALSE(fs::exists(registry_path(home())));
}

TEST_F(DefaultAndPins, UnpinRemovesLinesInFileOrder) {
    // With no file, nothing is removed and no file is left; with no runtimes named, all lines go
    // and a file with no pins left is deleted; "NODE" matches both node lines, reported twice in
    // file order; a runtime with no line removes nothing, yet the file is rewritten with LF
    // endings and a final newline.
    const struct {
        std::optional<std::string> before;
        std::vector<std::string> runtimes;
        std::optional<std::string> after;  // none: no file afterwards
        std::vector<std::string> removed;
    } cases[] = {
        {std::nullopt, {}, std::nullopt, {}},
        {"node 20\n\nbun 1\n", {}, std::nullopt, {"node", "bun"}},
        {"node 18\nbun 1\nnode 20\n", {"NODE"}, "bun 1\n", {"node", "node"}},
        {"node 20\r\n# keep", {"pnpm"}, "node 20\n# keep\n", {}},
    };
    for (const auto& c : cases) {
        fs::remove(rc());
        // shim.db is removed each round, so its presence afterwards tells whether this call
        // rehashed.
        fs::remove(shim_db_path(home()));
        if (c.before) write_text(rc(), *c.before);
        EXPECT_EQ(value_of("unpin", {{"project", project.string()}, {"runtimes", c.runtimes}}),
                  nlohmann::ordered_json(c.removed));
        EXPECT_EQ(fs::exists(rc()), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(read_text(rc()), *c.after);
        }
        // Only a file that was there is followed by a rehash.
        EXPECT_EQ(fs::exists(shim_db_path(home())), c.before.has_value());
    }

    const std::string not_utf8 = "node 18\n\xff\n";
    write_text(rc(), not_utf8);
    EXPECT_EQ(error_of("unpin", {{"project", project.string()}, {"runtimes", {"node"}}}),
              "io error at " + rc().string() + ": stream did not contain valid UTF-8");
    // The failed unpin left the non-UTF-8 file byte for byte as it was.
    EXPECT_EQ(read_text(rc()), not_utf8);
    // With an unknown name anywhere in the list, the call fails on that name.
    EXPECT_EQ(error_of("unpin", {{"project", project.string()}, {"runtimes", {"node", "npm"}}}),
              "unknown runtime `npm` (expected one of: node, bun, deno, pnpm, yarn)");
}

// The desktop and the command line editing one `.zavlinrc` at the same time: one edit after the
// other, each on the file as the other left it, so neither is lost.
TEST_F(DefaultAndPins, EditsOfOnePinFileFromBothProgramsTakeTurns) {
    // Eight rounds race the built command-line tool's pin of node against this program's pin of
    // bun on the same file.
    zavlin::test_support::ChildSpec cli;
    cli.exe = ZAVLIN_CLI_PATH;
    cli.args = {"pin", "node@20", "--dir", project.string()};
    cli.env = zavlin::test_support::inherited_environment([](std::string_view) { return false; });
    for (int round = 0; round < 8; ++round) {
        fs::remove(rc());
        auto command_line =
            std::async(std::launch::async, [&] { return zavlin::test_support::run_child(cli); });
        EXPECT_EQ(value_of("pin", {{"project", project.string()}, {"specs", {"bun@1"}}}),
                  rc().string());
        const auto run = command_line.get();
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string text = read_text(rc());
        // Both lines present, in either order, show that each edit read the file the other had
        // written.
        EXPECT_TRUE(text == "node 20.18.0\nbun 1.1.0\n" || text == "bun 1.1.0\nnode 20.18.0\n")
            << "round " << round << ": " << text;
    }
}

// A command that waits for a lock another holds keeps only its own worker: the dispatcher answers
// the others meanwhile, and the waiting one once the lock is free.
TEST_F(DefaultAndPins, AWaitingCommandHoldsUpNoOther) {
    // Holding the registry lock here makes the pin below wait for it.
    std::optional<FileLock> held(*FileLock::acquire(registry_lock_path(home())));
    std::promise<CommandAnswer> pinned;
    // dispatch accepts the command at once; the answer comes later through the callback.
    ASSERT_TRUE(m_dispatcher.dispatch(
        "pin", {{"project", project.string()}, {"specs", {"node@22"}}},
        [&pinned](CommandAnswer answer) { pinned.set_value(std::move(answer)); }));
    // These are answered while pin still waits, so they run on other workers.
    EXPECT_TRUE(invoke("command_reference").ok());
    // deno has no installed version in this home.
    EXPECT_EQ(error_of("set_default", {{"spec", "deno@1"}}), "no installed runtime matches deno@1");
    held.reset();
    // This blocks until pin finishes, which it can only do after the lock was released.
    const CommandAnswer answer = pinned.get_future().get();
    EXPECT_TRUE(answer.ok()) << answer.text;
    // The file holds exactly the pin for node@22, the newest 22 release installed.
    EXPECT_EQ(read_text(rc()), "node 22.11.0\n");
}

}  // namespace
}  // namespace zavlin::gui
