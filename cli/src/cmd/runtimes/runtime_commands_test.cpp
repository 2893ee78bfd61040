// `zavlin install`, `uninstall` and `use` run as a child process against fixture releases
// served from this process, with a home folder of their own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/config.hpp"
#include "model/home.hpp"
#include "model/installed.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/temp_dir.hpp"
#include "testing/terminal.hpp"
#include "ui/bytes.hpp"

// Lets the child inherit the parent's environment, apart from the entries overridden below.
extern char** environ;

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::FixtureRelease;
using testing::ReleaseFixtures;
using testing::TempDir;

// exit_status stays -1 when the spawn fails or the child does not exit normally, for example when
// it is killed by a signal.
struct ChildRun {
    int exit_status = -1;
    std::string out;
    std::string err;
};

enum class Stderr { file, terminal };

// Each test gets its own temporary folder, fixture server and release fixtures. m_releases is
// constructed from m_server, so it must be declared after it.
class RuntimeCommands : public ::testing::Test {
protected:
    fs::path home() const { return m_tmp / "zavlin"; }
    fs::path dir_of(RuntimeKind kind, std::string_view version) const {
        return version_dir(home(), kind, version);
    }

    // Runs `zavlin words...` with this test's HOME, ZAVLIN_HOME and services; standard output
    // goes to a file, standard error to a file or to a terminal.
    ChildRun zavlin(std::vector<std::string> words, Stderr err_to = Stderr::file) {
        // ZAVLIN_CLI_PATH is the path of the built program, used as argv[0] and as the spawn path.
        std::vector<std::string> args = {ZAVLIN_CLI_PATH};
        args.insert(args.end(), words.begin(), words.end());
        // HOME points into the temporary folder and the service base at the fixture server, so the
        // child reads and writes nothing outside the test.
        std::vector<std::string> env = {"HOME=" + m_tmp.path().string(),
                                        "ZAVLIN_HOME=" + home().string(),
                                        "ZAVLIN_SERVICE_BASE=" + m_server.base_url()};
        // Drops the parent's HOME and every ZAVLIN_ entry, so the three set above are the only
        // entries with those names. A parent ZAVLIN_HOME would otherwise appear twice.
        for (char** var = environ; *var != nullptr; ++var) {
            const std::string entry = *var;
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("ZAVLIN_", 0) != 0)
                env.push_back(entry);
        }
        // The pointers refer into args and env, which must outlive the spawn. posix_spawn requires
        // both arrays to end in a null pointer.
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& var : env) envp.push_back(var.data());
        envp.push_back(nullptr);

        const std::string out_path = (m_tmp / "out").string();
        const std::string err_path = (m_tmp / "err").string();
        // Opened on every call. In terminal mode its slave side becomes the child's standard
        // error, and it must stay alive until the master is drained after waitpid.
        testing::PseudoTerminal terminal;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncation makes each run overwrite the previous output file.
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err_to == Stderr::terminal) {
            posix_spawn_file_actions_adddup2(&actions, terminal.slave(), 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        pid_t pid = -1;
        const int spawned =
            ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // Published before waitpid so the server's route handler, running on another thread, can
        // signal the child while it waits.
        m_child = pid;
        ChildRun run;
        EXPECT_EQ(spawned, 0);
        // A failed spawn returns the default ChildRun, after the EXPECT above has recorded the
        // failure.
        if (spawned != 0) return run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Reset once the child is reaped, so a handler waiting for a pid waits for the next child
        // instead of signalling one already gone.
        m_child = 0;
        // Only a normal exit sets the status. A signal death leaves -1.
        if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
        run.out = testing::read_text(out_path);
        if (err_to == Stderr::terminal) {
            ::fcntl(terminal.master(), F_SETFL, O_NONBLOCK);
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(terminal.master(), buffer, sizeof buffer)) > 0)
                run.err.append(buffer, static_cast<std::size_t>(n));
        } else {
            run.err = testing::read_text(err_path);
        }
        return run;
    }

    // Dereferences the load result without a check, so it needs config.json to exist and parse.
    std::map<RuntimeKind, std::string> defaults() const { return load_config(home())->defaults; }

    // Formats the real directory size just as the program's output does, so expected text follows
    // whatever the archive unpacks to.
    std::string size_text(RuntimeKind kind, std::string_view version) const {
        return format_bytes(*directory_size(dir_of(kind, version)));
    }

    // Atomic because the route handler reads it on the server's thread while zavlin() writes it.
    std::atomic<pid_t> m_child{0};  // the running program, for the server to kill
    TempDir m_tmp{"zavlin-runtime-commands"};
    FixtureServer m_server;
    ReleaseFixtures m_releases{m_server};
};

// The architecture's display name, which appears in the install result lines.
const std::string k_arch(arch_display_name(k_build_arch));

TEST_F(RuntimeCommands, InstallEveryKindThenUseAndUninstall) {
    // Two LTS node releases. "node@lts" must pick 20.11.1, the newer one.
    m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"});
    m_releases.add({.kind = RuntimeKind::node, .version = "18.19.0", .lts = "hydrogen"});
    const auto bun = m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
    m_releases.add({.kind = RuntimeKind::deno, .version = "2.0.6"});
    m_releases.add({.kind = RuntimeKind::pnpm, .version = "9.12.0"});
    m_releases.add({.kind = RuntimeKind::yarn, .version = "1.22.22"});

    // The first install of node, with every line of both streams.
    const ChildRun first = zavlin({"install", "node@lts"});
    EXPECT_EQ(first.exit_status, 0) << first.err;
    // Standard error is a file, so it carries the resolving and download lines but no progress
    // bar.
    EXPECT_EQ(first.err, "Resolving node@lts\u2026\n  \u2193 node-v20.11.1-linux-" +
                             std::string(arch_name(k_build_arch)) + ".tar.gz\n");
    // The first node install also becomes node's default, so the result ends with the default
    // line.
    EXPECT_EQ(first.out, "installed node v20.11.1 (" + k_arch + ") \u2192 " +
                             dir_of(RuntimeKind::node, "20.11.1").string() + "\n  " +
                             size_text(RuntimeKind::node, "20.11.1") +
                             " on disk\n  shim.db rebuilt: 1 entries\n"
                             "  and it is now the default for `node`\n");
    EXPECT_TRUE(fs::is_regular_file(shim_db_path(home())));

    // Every other kind, each becoming its kind's default.
    const std::pair<std::string, std::string> others[] = {
        {"bun@1.1", "bun v1.1.34"},
        {"deno", "deno v2.0.6"},
        {"pnpm@9", "pnpm v9.12.0"},
        {"yarn@1.22.22", "yarn v1.22.22"},
    };
    for (const auto& [spec, shown] : others) {
        const ChildRun run = zavlin({"install", spec});
        EXPECT_EQ(run.exit_status, 0) << spec << run.err;
        EXPECT_EQ(run.out.rfind("installed " + shown + " (" + k_arch + ") \u2192 ", 0), 0u)
            << run.out;
        EXPECT_NE(run.out.find("it is now the default for"), std::string::npos) << run.out;
    }
    EXPECT_EQ(defaults(), (std::map<RuntimeKind, std::string>{{RuntimeKind::node, "20.11.1"},
                                                              {RuntimeKind::bun, "1.1.34"},
                                                              {RuntimeKind::deno, "2.0.6"},
                                                              {RuntimeKind::pnpm, "9.12.0"},
                                                              {RuntimeKind::yarn, "1.22.22"}}));
    // The check and dereferences require both a successful read and a present record with
    // metadata. The stored checksum must equal the one the fixture published.
    const auto meta = read_installed_version(home(), RuntimeKind::bun, *parse_version("1.1.34"));
    ASSERT_TRUE(meta && *meta && (*meta)->metadata);
    EXPECT_EQ((*meta)->metadata->sha256, bun.published_sha256);

    // A second node keeps the default.
    const ChildRun second = zavlin({"install", "node@18"});
    EXPECT_EQ(second.exit_status, 0) << second.err;
    // Node already has a default, so the word "default" appears nowhere in the output.
    EXPECT_EQ(second.out.find("default"), std::string::npos) << second.out;

    // `use` stores the exact version the request matched.
    const ChildRun use = zavlin({"use", "node@18"});
    EXPECT_EQ(use.exit_status, 0) << use.err;
    EXPECT_EQ(use.out,
              "ok global default for node is now v18.19.0\n  shim.db rebuilt: 1 entries\n");
    EXPECT_EQ(defaults().at(RuntimeKind::node), "18.19.0");

    // Removing the default leaves config.json alone.
    const std::string size = size_text(RuntimeKind::node, "18.19.0");
    const ChildRun removed = zavlin({"uninstall", "node@18.19.0"});
    EXPECT_EQ(removed.exit_status, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed node v18.19.0 (" + size + " freed) from " +
                               dir_of(RuntimeKind::node, "18.19.0").string() +
                               "\n  shim.db rebuilt: 1 entries\n");
    EXPECT_FALSE(fs::exists(dir_of(RuntimeKind::node, "18.19.0")));
    // The configured default still names the removed version.
    EXPECT_EQ(defaults().at(RuntimeKind::node), "18.19.0");

    // Refusals, each with its whole message.
    struct Refusal {
        std::vector<std::string> words;
        std::string err;
    };
    // A bare "node" reaches uninstall as the request `latest`. The npm message is pinned only up
    // to "caused by: ", because the parse error after it comes from the spec parser.
    const Refusal refusals[] = {
        {{"install", "node@20.11.1"},
         "error: installing node v20.11.1\n  caused by: node@20.11.1 is already installed at " +
             dir_of(RuntimeKind::node, "20.11.1").string() + "\n"},
        {{"install", "node@99"},
         "error: could not resolve node@99\n  caused by: no node release matches `99`\n"},
        {{"install", "npm@10"}, "error: invalid spec `npm@10`\n  caused by: "},
        {{"uninstall", "node@20"},
         "error: `uninstall` needs an exact version, got `20`.\n  Run `zv ls` and repeat the "
         "version you want removed, e.g. `zv uninstall node@20.18.0`.\n"},
        {{"uninstall", "node"},
         "error: `uninstall` needs an exact version, got `latest`.\n  Run `zv ls` and repeat the "
         "version you want removed, e.g. `zv uninstall node@20.18.0`.\n"},
        {{"uninstall", "node@18.19.0"}, "error: node v18.19.0 is not installed\n"},
        {{"use", "deno@3"},
         "error: no installed deno matches `3`.\n  Install it first: zv install deno@3\n"},
    };
    for (const Refusal& r : refusals) {
        const ChildRun run = zavlin(r.words);
        EXPECT_EQ(run.exit_status, 1) << r.words[1];
        EXPECT_EQ(run.out, "");
        // Slicing from "error:" drops progress lines, such as "Resolving", written before the
        // failure.
        const std::string err = run.err.substr(run.err.find("error:"));
        // The prefix is always compared. The whole text is compared only when the expected message
        // ends in a newline, which leaves the npm case's parse error open.
        EXPECT_EQ(err.substr(0, r.err.size()), r.err);
        if (r.err.back() == '\n') {
            EXPECT_EQ(err, r.err);
        }
    }
    // The failed installs never asked for an archive again.
    EXPECT_EQ(m_server.request_count("/node/v20.11.1/node-v20.11.1-linux-" +
                                     std::string(arch_name(k_build_arch)) + ".tar.gz"),
              1u);
}

TEST_F(RuntimeCommands, ATamperedArchiveIsRefusedAndLeavesNothing) {
    const auto served =
        m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .tampered = true});
    const ChildRun run = zavlin({"install", "node@20.11.1"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Resolving node@20.11.1\u2026\n  \u2193 " + served.file_name +
                  "\nerror: installing node v20.11.1\n  caused by: checksum mismatch for " +
                  served.file_name + "\n  expected sha256: " + served.published_sha256 +
                  "\n  actual   sha256: " + testing::sha256_hex_of(served.archive) +
                  "\nThe download was discarded. This may indicate a corrupted transfer "
                  "or a compromised mirror.\n");
    // A checksum mismatch leaves the runtimes folder empty and writes no config.json.
    EXPECT_TRUE(fs::is_empty(runtimes_dir(home())));
    EXPECT_FALSE(fs::exists(config_path(home())));
}

TEST_F(RuntimeCommands, AKilledInstallLeavesNoVersionBehind) {
    const auto served = m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1"});
    // The program dies while it waits for the archive.
    m_server.route(served.archive_path, [this, served](const LoggedRequest&) {
        while (m_child.load() == 0) std::this_thread::yield();
        ::kill(m_child.load(), SIGKILL);
        return FixtureResponse::ok(served.archive);
    });
    const ChildRun killed = zavlin({"install", "node@20.11.1"});
    // Killed by a signal, so the status stays -1.
    EXPECT_EQ(killed.exit_status, -1);

    // At most a hidden staging folder remains, which the inventory never lists.
    for (const auto& entry : fs::directory_iterator(runtimes_dir(home()))) {
        // Each leftover entry must be a hidden staging folder for this version. An empty folder
        // also passes.
        EXPECT_EQ(entry.path().filename().string().rfind(".node-20.11.1-", 0), 0u) << entry.path();
    }
    EXPECT_TRUE(list_installed(home(), RuntimeKind::node)->empty());

    m_server.route(served.archive_path, FixtureResponse::ok(served.archive));
    // The leftover staging folder does not stop a retry from installing exactly one version.
    const ChildRun retried = zavlin({"install", "node@20.11.1"});
    EXPECT_EQ(retried.exit_status, 0) << retried.err;
    EXPECT_EQ(list_installed(home(), RuntimeKind::node)->size(), 1u);
}

TEST_F(RuntimeCommands, InstallJsonWritesProgressThenTheResult) {
    m_releases.add({.kind = RuntimeKind::node,
                    .version = "20.11.1",
                    .lts = "iron",
                    .filler_bytes = 300 * 1024});
    const ChildRun run = zavlin({"install", "node@20.11.1", "--json"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const fs::path dir = dir_of(RuntimeKind::node, "20.11.1");
    // Group 1 captures the start total, which the last progress event must repeat through \1.
    // Group 2 captures the path and group 3 the size. Keys within each event are in alphabetical
    // order.
    const std::regex expected(
        R"re(\{"event":"start","label":"node-v20\.11\.1-linux-[a-z0-9]+\.tar\.gz","total":(\d+)\}
\{"downloaded":131072,"event":"progress"\}
\{"downloaded":262144,"event":"progress"\}
\{"downloaded":\1,"event":"progress"\}
\{"event":"downloaded"\}
\{"arch":"[a-z0-9_]+","event":"done","is_default":true,"path":"([^"]+)","rosetta":false,"runtime":"node","shim_entries":1,"size_bytes":(\d+),"version":"20\.11\.1"\}
)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, expected)) << run.out;
    EXPECT_EQ(match[2].str(), dir.string());
    EXPECT_EQ(std::stoull(match[3].str()), *directory_size(dir));
    EXPECT_NE(run.out.find("\"arch\":\"" + k_arch + "\""), std::string::npos);
}

TEST_F(RuntimeCommands, TheBarIsDrawnOnlyOnATerminal) {
    testing::PseudoTerminal probe;
    // Skips early when no pseudo-terminal opens, since the bar needs one for standard error.
    if (!probe.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    const auto served = m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
    const ChildRun run = zavlin({"install", "bun@1.1.34"}, Stderr::terminal);
    EXPECT_EQ(run.exit_status, 0) << run.err;

    // The terminal turns "\n" into "\r\n".
    const std::string total = format_bytes(served.archive.size());
    std::string bar_at_zero = "\r  ";
    // The bar at zero is a track of 28 empty cells followed by "0.0%" and "0 B / total".
    for (int i = 0; i < 28; ++i) bar_at_zero += "\u2500";
    bar_at_zero += "   0.0%  0 B / " + total + "   ";
    const std::string opening =
        "Resolving bun@1.1.34\u2026\r\n  \u2193 " + served.file_name + "\r\n" + bar_at_zero;
    EXPECT_EQ(run.err.rfind(opening, 0), 0u) << run.err;
    // The bar must also reach 100.0%, showing the full total on both sides.
    EXPECT_NE(run.err.find(" 100.0%  " + total + " / " + total + "   "), std::string::npos);
    // The last five bytes are a carriage return and the escape that clears the bar's line.
    EXPECT_EQ(run.err.substr(run.err.size() - 5), "\r\x1b[2K");
    // Standard output is a file, so the result carries no colour.
    EXPECT_EQ(run.out.rfind("installed bun v1.1.34", 0), 0u) << run.out;
}

}  // namespace
}  // namespace zavlin
