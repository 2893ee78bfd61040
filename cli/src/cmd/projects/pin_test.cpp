// `zv pin` and `zv unpin` end to end, through the built program.

#include "cmd/projects/pin.hpp"

#include <gtest/gtest.h>

#include <future>
#include <map>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/git_repo.hpp"
#include "testing/temp_dir.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::write_text;

// Each test gets a fresh home with node 20.18.0, node 18.20.4 and bun 1.1.30 installed without
// executables, and an empty folder `app` under the user's home.
class PinCommand : public ::testing::Test {
protected:
    PinCommand() {
        m_zv.install("node", "20.18.0", {});
        m_zv.install("node", "18.20.4", {});
        m_zv.install("bun", "1.1.30", {});
        fs::create_directories(project());
    }

    fs::path project() const { return m_zv.user() / "app"; }
    std::string rc_text() const { return read_text(project() / ".zavlinrc"); }
    std::string rc_path() const { return (project() / ".zavlinrc").string(); }

    // `zavlin words...` run from the user's home, git kept to its private settings.
    test_support::ChildRun zv(const std::vector<std::string>& words,
                              const fs::path& cwd = {}) const {
        // Each private git setting becomes an environment entry for the child process.
        std::map<std::string, std::string> git;
        for (const auto& setting : test_support::private_git_env())
            git[setting.name] = setting.value;
        // An empty cwd means the user's home.
        return m_zv.zavlin(words, cwd.empty() ? m_zv.user() : cwd, git);
    }

    test_support::TestHome m_zv;
};

// The existing file has CRLF endings and no final newline. The rewrite uses LF, keeps the comment
// and the yarn line, drops the old node line and appends the new pins in argument order.
TEST_F(PinCommand, PinsInstalledVersionsAndRegistersTheFolder) {
    write_text(project() / ".zavlinrc", "# team\r\nnode 18\r\nyarn 1.22.22");
    const auto run = zv({"pin", "node@20", "bun@1", "--dir", project().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(rc_text(), "# team\nyarn 1.22.22\nnode 20.18.0\nbun 1.1.30\n");
    EXPECT_EQ(run.out, "pinned " + rc_path() +
                           "\n  # team\n  yarn 1.22.22\n  node 20.18.0\n  bun 1.1.30\n"
                           "  Commit this file and your team lands on the same versions.\n");
    EXPECT_EQ(run.err, "");

    // The folder is registered once, under its own path and folder name, and is marked pinned.
    const auto registry = load_registry(m_zv.home());
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->projects.size(), 1u);
    EXPECT_EQ(registry->projects[0].path, project());
    EXPECT_EQ(registry->projects[0].name, "app");
    EXPECT_TRUE(registry->projects[0].pinned);
    // The shim database exists only because pin rehashed.
    EXPECT_TRUE(fs::exists(shim_db_path(m_zv.home())));

    // The same runtime twice: two lines, in the order given; the working folder is the default.
    const auto twice = zv({"pin", "node@18", "node@20"}, project());
    ASSERT_EQ(twice.status, 0) << twice.err;
    EXPECT_EQ(rc_text(), "# team\nyarn 1.22.22\nbun 1.1.30\nnode 18.20.4\nnode 20.18.0\n");
}

// A folder whose path is not UTF-8 gets its pins, but no record: projects.json would name it
// with U+FFFD in place of the bad byte, that is, name the folder beside it.
TEST_F(PinCommand, PinsAFolderThatIsNotUtf8WithoutRegisteringIt) {
    // The odd folder ends in byte 0xff and the mended one in U+FFFD. The mended folder is
    // registered beforehand, so a wrong record would land on it.
    const fs::path odd = m_zv.user() / "x\xff";
    const fs::path mended = m_zv.user() / "x\uFFFD";
    fs::create_directories(odd);
    fs::create_directories(mended);
    ProjectRegistry registry;
    registry.projects.push_back(new_project_record(mended));
    ASSERT_TRUE(save_registry(m_zv.home(), registry));
    // Taking the file's state lets the last check prove that the registry was not even rewritten.
    const test_support::FileState before = test_support::file_state(registry_path(m_zv.home()));

    const auto run = zv({"pin", "node@18", "--dir", odd.native()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_text(odd / ".zavlinrc"), "node 18.20.4\n");
    // The warning shows the bad byte as an escape rather than raw.
    EXPECT_EQ(run.err, "warning: " + m_zv.user().native() +
                           "/x\\xff was not registered: its path is not valid UTF-8\n");
    EXPECT_EQ(test_support::file_state(registry_path(m_zv.home())), before);
}

TEST_F(PinCommand, RefusesBeforeWritingAnything) {
    const std::string before = "node 18\n";
    write_text(project() / ".zavlinrc", before);
    // In the first case bun@1 matches but node@>=99 does not, so even bun's pin is withheld. The
    // install hint quotes `node@>=99` but leaves `deno@2` bare.
    const struct {
        std::vector<std::string> specs;
        std::string err;
    } cases[] = {
        {{"bun@1", "node@>=99"},
         "error: no installed node matches `>=99`.\n  Install it first: zv install 'node@>=99'\n"},
        {{"deno@2"},
         "error: no installed deno matches `2`.\n  Install it first: zv install deno@2\n"},
        {{"ruby@3"},
         "error: invalid spec `ruby@3`\n  caused by: unknown runtime `ruby` (expected one of: "
         "node, bun, "
         "deno, pnpm, yarn)\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"pin"};
        words.insert(words.end(), c.specs.begin(), c.specs.end());
        words.insert(words.end(), {"--dir", project().string()});
        const auto run = zv(words);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(rc_text(), before);
        // A refused pin never creates the registry file.
        EXPECT_FALSE(fs::exists(registry_path(m_zv.home())));
    }

    // A missing `--dir` fails while resolving the folder, before any spec is matched.
    const auto missing = zv({"pin", "node@20", "--dir", (m_zv.user() / "nope").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "error: no such directory: " + (m_zv.user() / "nope").string() +
                               "\n  caused by: No such file or directory\n");
}

TEST_F(PinCommand, UnpinReportsWhatWent) {
    // A global node default of 20 gives unpin a version to report once node's pins are gone.
    m_zv.set_defaults({{"node", "20"}});
    const std::string dir = project().string();
    struct Case {
        std::string_view label;
        std::optional<std::string> before;
        std::vector<std::string> runtimes;
        std::optional<std::string> after;
        std::string out;
    };
    // In order: no file gives a note and no cache. A lone line deletes the file. `NodeJS` names
    // node and removes both node lines, keeping the comment and bun. An unpinned kind removes
    // nothing, yet the file comes back with LF endings and a final newline.
    const Case cases[] = {
        {"no file",
         std::nullopt,
         {},
         std::nullopt,
         "note: nothing was pinned in " + rc_path() + "\n"},
        {"only line",
         "node 18.20.4\n",
         {},
         std::nullopt,
         "unpinned node\n  " + rc_path() +
             " removed\n  node here is now 20.18.0 (global default (config.json))\n"},
        {"comment stays",
         "# team\nnode 18.20.4\nbun 1.1.30\nnode 20.18.0\n",
         {"NodeJS"},
         "# team\nbun 1.1.30\n",
         "unpinned node, node\n  " + rc_path() +
             " still pins other runtimes\n  node here is now 20.18.0 (global default "
             "(config.json))\n"},
        {"kind not pinned",
         "node 18.20.4\r\nbun 1.1.30",
         {"pnpm"},
         "node 18.20.4\nbun 1.1.30\n",
         "note: nothing was pinned in " + rc_path() + "\n"},
    };
    for (const Case& c : cases) {
        // Each case starts without a pin file or a shim database, so the cache check sees only
        // this run's rebuild.
        fs::remove(project() / ".zavlinrc");
        fs::remove(shim_db_path(m_zv.home()));
        if (c.before) write_text(project() / ".zavlinrc", *c.before);
        std::vector<std::string> words = {"unpin"};
        words.insert(words.end(), c.runtimes.begin(), c.runtimes.end());
        words.insert(words.end(), {"--dir", dir});
        const auto run = zv(words);
        EXPECT_EQ(run.status, 0) << c.label << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.label;
        EXPECT_EQ(fs::exists(project() / ".zavlinrc"), c.after.has_value()) << c.label;
        if (c.after) {
            EXPECT_EQ(rc_text(), *c.after) << c.label;
        }
        // The cache is rebuilt whenever there was a file to edit.
        EXPECT_EQ(fs::exists(shim_db_path(m_zv.home())), c.before.has_value()) << c.label;
    }

    // An unknown runtime name fails before the file is touched, listing the accepted names.
    const auto bad = zv({"unpin", "ruby", "--dir", dir});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "error: unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)\n");
}

// A pin and an unpin of one file at the same time: each edit is made whole on the file as the
// other left it, and a pin reports the lines it wrote, whatever the file holds by then.
TEST_F(PinCommand, PinAndUnpinAtOnceEachSucceedAndPinTellsWhatItWrote) {
    const std::string dir = project().string();
    const std::string pinned = "pinned " + rc_path() +
                               "\n  node 20.18.0\n"
                               "  Commit this file and your team lands on the same versions.\n";
    // Eight rounds give the two processes several chances to interleave differently.
    for (int round = 0; round < 8; ++round) {
        auto pin = std::async(std::launch::async, [&] {
            return zv({"pin", "node@20", "--dir", dir});
        });
        auto unpin = std::async(std::launch::async, [&] { return zv({"unpin", "--dir", dir}); });
        const auto pin_run = pin.get();
        const auto unpin_run = unpin.get();
        ASSERT_EQ(pin_run.status, 0) << "round " << round << ": " << pin_run.err;
        ASSERT_EQ(unpin_run.status, 0) << "round " << round << ": " << unpin_run.err;
        // Pin's output is the same in every round because it lists what it wrote, not what the
        // file holds when it prints.
        EXPECT_EQ(pin_run.out, pinned) << "round " << round;
        // The unpin came last and removed the line, or first and found nothing.
        if (fs::exists(project() / ".zavlinrc")) {
            EXPECT_EQ(rc_text(), "node 20.18.0\n");
        }
        // Removed so each round starts without a file.
        fs::remove(project() / ".zavlinrc");
    }
}

}  // namespace
}  // namespace zavlin
