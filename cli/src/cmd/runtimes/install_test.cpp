// `zavlin install`, and the `use` and `uninstall` of what it installed, run as a child process
// against fixture releases served from this process, with a home folder of their own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "install/sources/release_index_cache.hpp"
#include "install/staging.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "model/installed.hpp"
#include "testing/fixture_server.hpp"
#include "testing/release_fixtures.hpp"
#include "testing/terminal.hpp"
#include "testing/test_home.hpp"
#include "ui/bytes.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::FixtureRelease;
using test_support::ReleaseFixtures;

using test_support::ChildRun;
using test_support::OutputTo;

class RuntimeCommands : public ::testing::Test {
protected:
    RuntimeCommands() {
        m_machine.set_zavlin_home(m_machine.root() / "zavlin");
        m_machine.service_base = m_server.base_url();
    }

    fs::path home() const { return m_machine.home(); }
    fs::path dir_of(RuntimeKind kind, std::string_view version) const {
        return version_dir(home(), kind, version);
    }

    // Runs `zavlin words...` with this test's home and services; standard output goes to a
    // file, standard error to a file or to a terminal.
    ChildRun zavlin(std::vector<std::string> words, OutputTo err_to = OutputTo::file) {
        test_support::ChildSpec spec = m_machine.zavlin_spec(words, m_machine.user());
        spec.err = err_to;
        spec.started = [this](pid_t pid) { m_child = pid; };
        ChildRun run = test_support::run_child(spec);
        m_child = 0;
        return run;
    }

    std::map<RuntimeKind, std::string> defaults() const { return load_config(home())->defaults; }

    std::string size_text(RuntimeKind kind, std::string_view version) const {
        return format_bytes(*directory_size(dir_of(kind, version)));
    }

    std::atomic<pid_t> m_child{0};  // the running program, for the server to kill
    test_support::TestHome m_machine;
    FixtureServer m_server;
    ReleaseFixtures m_releases{m_server};
};

const std::string k_arch(arch_display_name(k_build_arch));

// Every file below `dir` with its content; folders end in "/".
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_directory()) {
            files[name + "/"] = "";
        } else {
            files[name] = test_support::read_text(entry.path());
        }
    }
    return files;
}

// The hidden entries of the runtimes folder.
std::vector<std::string> hidden_in(const fs::path& runtimes) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(runtimes)) {
        if (entry.path().filename().string().starts_with(".")) {
            hidden.push_back(entry.path().filename().string());
        }
    }
    return hidden;
}

TEST_F(RuntimeCommands, InstallEveryKindThenUseAndUninstall) {
    m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"});
    m_releases.add({.kind = RuntimeKind::node, .version = "18.19.0", .lts = "hydrogen"});
    const auto bun = m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
    m_releases.add({.kind = RuntimeKind::deno, .version = "2.0.6"});
    m_releases.add({.kind = RuntimeKind::pnpm, .version = "9.12.0"});
    m_releases.add({.kind = RuntimeKind::yarn, .version = "1.22.22"});

    // The first install of node, with every line of both streams.
    const ChildRun first = zavlin({"install", "node@lts"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "Resolving node@lts\u2026\n  \u2193 node-v20.11.1-linux-" +
                             std::string(arch_name(k_build_arch)) + ".tar.gz\n");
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
        EXPECT_EQ(run.status, 0) << spec << run.err;
        EXPECT_EQ(run.out.rfind("installed " + shown + " (" + k_arch + ") \u2192 ", 0), 0u)
            << run.out;
        EXPECT_NE(run.out.find("it is now the default for"), std::string::npos) << run.out;
    }
    EXPECT_EQ(defaults(), (std::map<RuntimeKind, std::string>{{RuntimeKind::node, "20.11.1"},
                                                              {RuntimeKind::bun, "1.1.34"},
                                                              {RuntimeKind::deno, "2.0.6"},
                                                              {RuntimeKind::pnpm, "9.12.0"},
                                                              {RuntimeKind::yarn, "1.22.22"}}));
    const auto meta = read_installed_version(home(), RuntimeKind::bun, *parse_version("1.1.34"));
    ASSERT_TRUE(meta && *meta && (*meta)->metadata);
    EXPECT_EQ((*meta)->metadata->sha256, bun.published_sha256);

    // A second node keeps the default.
    const ChildRun second = zavlin({"install", "node@18"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.find("default"), std::string::npos) << second.out;

    // `use` stores the exact version the request matched.
    const ChildRun use = zavlin({"use", "node@18"});
    EXPECT_EQ(use.status, 0) << use.err;
    EXPECT_EQ(use.out,
              "ok global default for node is now v18.19.0\n  shim.db rebuilt: 1 entries\n");
    EXPECT_EQ(defaults().at(RuntimeKind::node), "18.19.0");

    // Removing the default leaves config.json alone.
    const std::string size = size_text(RuntimeKind::node, "18.19.0");
    const ChildRun removed = zavlin({"uninstall", "node@18.19.0"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out, "removed node v18.19.0 (" + size + " freed) from " +
                               dir_of(RuntimeKind::node, "18.19.0").string() +
                               "\n  shim.db rebuilt: 1 entries\n");
    EXPECT_FALSE(fs::exists(dir_of(RuntimeKind::node, "18.19.0")));
    EXPECT_EQ(defaults().at(RuntimeKind::node), "18.19.0");

    // Refusals, each with its whole message.
    struct Refusal {
        std::vector<std::string> words;
        std::string err;
    };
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
        EXPECT_EQ(run.status, 1) << r.words[1];
        EXPECT_EQ(run.out, "");
        const std::string err = run.err.substr(run.err.find("error:"));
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
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Resolving node@20.11.1\u2026\n  \u2193 " + served.file_name +
                  "\nerror: installing node v20.11.1\n  caused by: checksum mismatch for " +
                  served.file_name + "\n  expected sha256: " + served.published_sha256 +
                  "\n  actual   sha256: " + test_support::sha256_hex_of(served.archive) +
                  "\nThe download was discarded. This may indicate a corrupted transfer "
                  "or a compromised mirror.\n");
    EXPECT_TRUE(fs::is_empty(runtimes_dir(home())));
    EXPECT_FALSE(fs::exists(config_path(home())));
}

// The release named before the download is the one installed: the release list is read once,
// so a cold cache costs one request for the index, even when the fetched index cannot be kept.
TEST_F(RuntimeCommands, AnInstallFetchesTheReleaseIndexOnce) {
    m_releases.add({.kind = RuntimeKind::node, .version = "20.11.1", .lts = "iron"});
    m_releases.add({.kind = RuntimeKind::pnpm, .version = "9.12.0"});
    // pnpm's cache entry is an hour-old folder: always stale, and never replaced by a file.
    const fs::path unkeepable = release_index_path(home(), RuntimeKind::pnpm);
    fs::create_directories(unkeepable);
    fs::last_write_time(unkeepable, fs::file_time_type::clock::now() - std::chrono::hours(2));

    const std::pair<std::string, std::string> cases[] = {{"node@lts", "/node/index.json"},
                                                         {"pnpm@9", "/npm/pnpm"}};
    for (const auto& [spec, index] : cases) {
        const ChildRun run = zavlin({"install", spec});
        EXPECT_EQ(run.status, 0) << spec << run.err;
        EXPECT_EQ(m_server.request_count(index), 1u) << spec;
    }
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
    EXPECT_EQ(killed.status, -1);

    // Its staging folder remains, hidden: the inventory never lists it.
    const std::vector<std::string> left = hidden_in(runtimes_dir(home()));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".node-20.11.1-", 0), 0u) << left[0];
    EXPECT_TRUE(list_installed(home(), RuntimeKind::node)->empty());

    // The next install clears it, since no running install holds it.
    m_server.route(served.archive_path, FixtureResponse::ok(served.archive));
    const ChildRun retried = zavlin({"install", "node@20.11.1"});
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_EQ(list_installed(home(), RuntimeKind::node)->size(), 1u);
    EXPECT_EQ(hidden_in(runtimes_dir(home())), std::vector<std::string>{});
}

TEST_F(RuntimeCommands, ASignalDuringTheDownloadLeavesNoStagingFolder) {
    const auto served = m_releases.add(
        {.kind = RuntimeKind::node, .version = "20.11.1", .filler_bytes = 256 * 1024});
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        // The server sends a first piece, signals the program and goes quiet until it has ended
        // (closing the connection after half a minute, should the signal go unheeded).
        auto ended = std::make_shared<std::atomic<bool>>(false);
        m_server.route(served.archive_path, [this, served, signal, ended](const LoggedRequest&) {
            return FixtureResponse::ok(served.archive)
                .paced(64 * 1024, [this, signal, ended](std::size_t) {
                    while (m_child.load() == 0) std::this_thread::yield();
                    ::kill(m_child.load(), signal);
                    for (int i = 0; i < 3000 && !ended->load(); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    return false;
                });
        });
        const ChildRun run = zavlin({"install", "node@20.11.1"});
        ended->store(true);

        // It ended by the signal, after removing its staging folder and the download in it.
        EXPECT_EQ(run.signal, signal) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(hidden_in(runtimes_dir(home())), std::vector<std::string>{});
        EXPECT_TRUE(list_installed(home(), RuntimeKind::node)->empty());
        EXPECT_FALSE(fs::exists(config_path(home())));
    }
}

TEST_F(RuntimeCommands, AnUninstallKilledAtAnyStepLeavesTheVersionWholeOrUnlisted) {
    const auto install_version = [this] {
        const fs::path dir = m_machine.install("node", "20.11.1", {"node", "npm"});
        test_support::write_text(dir / "lib" / "node_modules" / "npm" / "bin" / "npm-cli.js",
                                 "npm");
        test_support::write_text(dir / "lib" / "node_modules" / "npm" / "package.json", "{}");
        test_support::write_text(dir / "include" / "node" / "node.h", "h");
        return dir;
    };
    const fs::path dir = install_version();
    const auto whole = snapshot(dir);
    const fs::path runtimes = runtimes_dir(home());
    const auto uninstall_killed_at = [this](int change) {
        return m_machine.zavlin({"uninstall", "node@20.11.1"}, m_machine.user(),
                                {{"LD_PRELOAD", ZAVLIN_KILL_AT_CHANGE_PATH},
                                 {"ZAVLIN_TEST_KILL_AT_CHANGE", std::to_string(change)}});
    };

    // Killed before its first change, then before its second, and so on, until it runs to the
    // end; each time from the whole version.
    bool completed = false;
    int leaving_hidden = 0;  // the first change at which a killed run left a hidden folder
    for (int change = 1; change <= 100 && !completed; ++change) {
        SCOPED_TRACE("killed before change " + std::to_string(change));
        const ChildRun run = uninstall_killed_at(change);
        const auto listed = list_installed(home(), RuntimeKind::node);
        ASSERT_TRUE(listed);
        completed = run.signal == 0;
        if (completed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(listed->empty());
            break;
        }
        EXPECT_EQ(run.signal, SIGKILL);
        if (!listed->empty()) {
            // Still listed means still whole: nothing of it was deleted in place.
            EXPECT_EQ(snapshot(dir), whole);
            continue;
        }
        // Gone from the list: what is left of it is hidden, and abandoned.
        if (leaving_hidden == 0 && !hidden_in(runtimes).empty()) leaving_hidden = change;
        remove_abandoned_staging(runtimes);
        EXPECT_EQ(hidden_in(runtimes), std::vector<std::string>{});
        install_version();
    }
    EXPECT_TRUE(completed);
    ASSERT_GT(leaving_hidden, 0);

    // The next uninstall clears what a killed one left.
    install_version();
    EXPECT_EQ(uninstall_killed_at(leaving_hidden).signal, SIGKILL);
    EXPECT_EQ(hidden_in(runtimes).size(), 1u);
    install_version();
    const ChildRun last = zavlin({"uninstall", "node@20.11.1"});
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(hidden_in(runtimes), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(RuntimeCommands, AVersionDeeperThanAnyPathInstallsListsAndUninstalls) {
    // One entry 3,000 folders down: its path is far longer than the system takes in one call.
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "d/";
    m_releases.add({.kind = RuntimeKind::node,
                    .version = "20.11.1",
                    .extra_entries = {{deep + "leaf", "deep"}}});
    const fs::path dir = dir_of(RuntimeKind::node, "20.11.1");

    const ChildRun installed = zavlin({"install", "node@20.11.1"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.out.find(" on disk\n"), std::string::npos) << installed.out;

    const ChildRun listed = zavlin({"ls"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("20.11.1"), std::string::npos) << listed.out;

    const ChildRun removed = zavlin({"uninstall", "node@20.11.1"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(removed.out.rfind("removed node v20.11.1 (", 0), 0u) << removed.out;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(hidden_in(runtimes_dir(home())), std::vector<std::string>{});
    EXPECT_EQ(zavlin({"ls"}).out, "No runtimes installed yet. Try `zv install node@lts`.\n");
}

TEST_F(RuntimeCommands, InstallJsonWritesProgressThenTheResult) {
    m_releases.add({.kind = RuntimeKind::node,
                    .version = "20.11.1",
                    .lts = "iron",
                    .filler_bytes = 300 * 1024});
    const ChildRun run = zavlin({"install", "node@20.11.1", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const fs::path dir = dir_of(RuntimeKind::node, "20.11.1");
    const std::regex expected(
        R"re(\{"event":"start","label":"node-v20\.11\.1-linux-[a-z0-9]+\.tar\.gz","total":(\d+)\}
((?:\{"downloaded":\d+,"event":"progress"\}
)+)\{"event":"downloaded"\}
\{"arch":"[a-z0-9_]+","event":"done","is_default":true,"path":"([^"]+)","rosetta":false,"runtime":"node","shim_entries":1,"size_bytes":(\d+),"version":"20\.11\.1"\}
)re");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.out, match, expected)) << run.out;
    EXPECT_EQ(match[3].str(), dir.string());
    EXPECT_EQ(std::stoull(match[4].str()), *directory_size(dir));
    EXPECT_NE(run.out.find("\"arch\":\"" + k_arch + "\""), std::string::npos);

    // A progress line per chunk received, each with more than the one before, up to the total.
    const std::string lines = match[2].str();
    const std::regex count(R"(\d+)");
    std::uint64_t last = 0;
    for (auto it = std::sregex_iterator(lines.begin(), lines.end(), count);
         it != std::sregex_iterator(); ++it) {
        const std::uint64_t downloaded = std::stoull(it->str());
        EXPECT_GT(downloaded, last);
        last = downloaded;
    }
    EXPECT_EQ(last, std::stoull(match[1].str()));
}

TEST_F(RuntimeCommands, TheBarIsDrawnOnlyOnATerminal) {
    test_support::PseudoTerminal probe;
    if (!probe.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    const auto served = m_releases.add({.kind = RuntimeKind::bun, .version = "1.1.34"});
    const ChildRun run = zavlin({"install", "bun@1.1.34"}, OutputTo::terminal);
    EXPECT_EQ(run.status, 0) << run.err;

    // The terminal turns "\n" into "\r\n".
    const std::string total = format_bytes(served.archive.size());
    std::string bar_at_zero = "\r  ";
    for (int i = 0; i < 28; ++i) bar_at_zero += "\u2500";
    bar_at_zero += "   0.0%  0 B / " + total + "   ";
    const std::string opening =
        "Resolving bun@1.1.34\u2026\r\n  \u2193 " + served.file_name + "\r\n" + bar_at_zero;
    EXPECT_EQ(run.err.rfind(opening, 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" 100.0%  " + total + " / " + total + "   "), std::string::npos);
    EXPECT_EQ(run.err.substr(run.err.size() - 5), "\r\x1b[2K");
    // Standard output is a file, so the result carries no colour.
    EXPECT_EQ(run.out.rfind("installed bun v1.1.34", 0), 0u) << run.out;
}

}  // namespace
}  // namespace zavlin
