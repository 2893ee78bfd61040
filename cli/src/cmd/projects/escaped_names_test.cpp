// Folder names and typed texts that a terminal would act on, through the commands that print
// them: the human forms show them escaped, so that a name or a spec can neither send the terminal
// a control sequence nor split a line; the JSON forms keep the exact text.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "testing/fixture_server.hpp"
#include "testing/test_home.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::ChildRun;

// The lines of `text` that begin with `start`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& start) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.starts_with(start)) found.push_back(line);
        at = end + 1;
    }
    return found;
}

// Every "name" and "path" of a JSON array of projects.
std::set<std::string> names_and_paths(const std::string& json) {
    std::set<std::string> found;
    for (const auto& project : nlohmann::json::parse(json)) {
        found.insert(project["name"].get<std::string>());
        found.insert(project["path"].get<std::string>());
    }
    return found;
}

TEST(EscapedNames, TheTerminalSeesEscapesAndJsonTheExactText) {
    // The security feeds, which `projects` asks for, answer nothing.
    FixtureServer feeds;
    test_support::TestHome h;
    h.service_base = feeds.base_url();
    h.install("node", "22.11.0", {"node"});
    const fs::path node = h.executable("node", "22.11.0", "node");
    const fs::path odd = h.user() / "odd";
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {"two\nlines", "two\\x0alines"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\u{9b}2J"},
        {"bad\xff", "bad\\xff"},
    };
    std::set<std::string> registrable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const fs::path dir = odd / c.name;
        test_support::write_text(dir / ".nvmrc", "22\n");
        const std::string shown = odd.native() + "/" + c.shown;

        const ChildRun which = h.zavlin({"which", "node", "--dir", dir.native()});
        EXPECT_EQ(which.status, 0) << which.err;
        EXPECT_EQ(which.out, node.native() + "\n");
        EXPECT_EQ(which.err, "  from " + shown + "/.nvmrc (.nvmrc)\n");

        const ChildRun current = h.zavlin({"current", "--dir", dir.native()});
        EXPECT_EQ(current.status, 0) << current.err;
        EXPECT_EQ(current.out, shown + "\n\n  runtime  version  source\n  node     22.11.0  " +
                                   shown + "/.nvmrc (.nvmrc)\n");

        // JSON holds text: a path that is not UTF-8 cannot be written there at all.
        if (!is_valid_utf8(c.name)) continue;
        const ChildRun json = h.zavlin({"current", "--dir", dir.native(), "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        const auto document = nlohmann::json::parse(json.out);
        EXPECT_EQ(document["dir"], dir.native());
        EXPECT_EQ(document["resolutions"][0]["source"]["file"], (dir / ".nvmrc").native());
        registrable.insert({c.name, dir.native()});
    }

    // The scan registers the folders it can, and names the one it cannot.
    const ChildRun scan = h.zavlin({"scan", odd.native()});
    ASSERT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(scan.err, "Scanning " + odd.native() + "\u2026\nwarning: " + odd.native() +
                            "/bad\\xff was not registered: its path is not valid UTF-8\n");
    EXPECT_EQ(names_and_paths(h.zavlin({"scan", odd.native(), "--json"}).out), registrable);
    EXPECT_EQ(names_and_paths(h.zavlin({"projects", "--json"}).out), registrable);

    // One row each, the name first and, in the list of projects, the path last.
    const ChildRun projects = h.zavlin({"projects"});
    ASSERT_EQ(projects.status, 0) << projects.err;
    for (const Case& c : cases) {
        if (!is_valid_utf8(c.name)) continue;
        SCOPED_TRACE(c.shown);
        const auto scanned = lines_starting(scan.out, c.shown + " ");
        ASSERT_EQ(scanned.size(), 1u) << scan.out;
        EXPECT_NE(scanned[0].find(" 22.11.0  .nvmrc "), std::string::npos) << scanned[0];
        const auto listed = lines_starting(projects.out, c.shown + " ");
        ASSERT_EQ(listed.size(), 1u) << projects.out;
        EXPECT_TRUE(listed[0].ends_with(" " + odd.native() + "/" + c.shown)) << listed[0];
    }
}

// The first raw control character (C0 other than a line break, DEL, or C1) in `text`, as its
// bytes in hex; "" when there is none.
std::string raw_control(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            return fmt::format("{:02x} at {}", byte, i);
        if (byte == 0xC2 && next >= 0x80 && next < 0xA0)
            return fmt::format("c2 {:02x} at {}", next, i);
    }
    return "";
}

TEST(EscapedNames, TypedSpecsAndNamesAreEscapedWhereverTheyAreEchoed) {
    FixtureServer feeds;
    feeds.route("/node/index.json", FixtureResponse::ok("[]"));
    test_support::TestHome h;
    h.service_base = feeds.base_url();
    // A text from a repository's file: an escape sequence, a line break and a C1 control (CSI).
    const std::string hostile = "\x1b[31mx\ninjected\xc2\x9b";
    const std::string shown = "\\x1b[31mx\\x0ainjected\\u{9b}";
    struct Case {
        std::vector<std::string> words;
        int status;
    };
    const Case cases[] = {
        {{"install", "node@lts/" + hostile}, 1},  // resolving it, and no release for it
        {{"install", "node@lts/" + hostile, "--json"}, 1},
        {{"uninstall", "node@lts/" + hostile}, 1},  // not an exact version
        {{"use", "node@lts/" + hostile}, 1},        // nothing installed matches
        {{"pin", "node@" + hostile}, 1},            // not a spec
        {{"unpin", hostile}, 1},                    // not a runtime
        {{"ls-remote", hostile}, 1},
        {{"ls-remote", "node", "--line", hostile}, 0},  // no release in that line
        {{"which", hostile}, 1},                        // no runtime provides it
        {{"__exec", hostile}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        const ChildRun run = h.zavlin(c.words);
        EXPECT_EQ(run.status, c.status) << run.err;
        const std::string both = run.out + run.err;
        EXPECT_EQ(raw_control(both), "") << both;
        EXPECT_TRUE(lines_starting(both, "injected").empty()) << both;
        EXPECT_NE(both.find(shown), std::string::npos) << both;
    }

    // A version file's request: shown escaped, and exact in JSON.
    const fs::path dir = h.folder("repo");
    const std::string request =
        "\x1b[31m20\xc2\x9b"
        "2J";
    test_support::write_text(dir / ".nvmrc", request + "\n");
    const ChildRun current = h.zavlin({"current", "--dir", dir.native()});
    EXPECT_EQ(current.status, 1) << current.err;
    EXPECT_EQ(raw_control(current.out + current.err), "") << current.err;
    EXPECT_NE(current.err.find("node version `\\x1b[31m20\\u{9b}2J`"), std::string::npos)
        << current.err;
    const ChildRun json = h.zavlin({"current", "--dir", dir.native(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto node = nlohmann::json::parse(json.out)["resolutions"][0];
    EXPECT_EQ(node["source"]["raw"], request);
    EXPECT_NE(node["detail"].get<std::string>().find(request), std::string::npos) << node;
}

}  // namespace
}  // namespace zavlin
