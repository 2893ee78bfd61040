/*
 * Tests rendering, finding and removing the rc block. The first tests are pure string checks on
 * render_rc_block, find_rc_block and remove_rc_block. The later tests run each rendered block in
 * real bash, zsh and fish processes. Those processes get a sandboxed HOME and XDG folders and a
 * fixed PATH. They then print the first PATH entry, which must equal the shims folder byte for
 * byte, and stderr must never show "INJECTED", which would mean part of a hostile folder name was
 * run.
 */
#include "login_shell/rc_block.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "util/process.hpp"

namespace zavlin {
namespace {

// The range arithmetic below depends on this size. In the mid-line case, "x " takes 2 bytes, then
// the 16-byte start marker, "\n", the 16-byte end marker, " y" and "\n": 2+16+1+16+2+1 = 38.
TEST(RcBlock, MarkersAreSixteenBytes) {
    EXPECT_EQ(k_rc_start_marker.size(), 16u);
    EXPECT_EQ(k_rc_end_marker.size(), 16u);
}

TEST(RcBlock, RendersOrdinaryFoldersInThePlainForm) {
    struct Case {
        Shell shell;
        const char* bin;
        const char* block;
    };
    // In the plain form the folder sits between double quotes. For bash and zsh it comes before
    // ":$PATH"; fish uses fish_add_path and an abbreviation instead of an alias.
    const Case cases[] = {
        {Shell::zsh, "/Users/ada/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "export PATH=\"/Users/ada/.zavlin/bin:$PATH\"\n"
         "alias zv=\"zavlin\"\n"
         "# <<< zavlin <<<\n"},
        {Shell::bash, "/home/ada/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "export PATH=\"/home/ada/.zavlin/bin:$PATH\"\n"
         "alias zv=\"zavlin\"\n"
         "# <<< zavlin <<<\n"},
        {Shell::fish, "/home/ada/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "fish_add_path --global --prepend \"/home/ada/.zavlin/bin\"\n"
         "abbr --add --global zv zavlin\n"
         "# <<< zavlin <<<\n"},
        // A space, a single quote or non-ASCII letters mean themselves between double quotes.
        {Shell::bash, "/home/Ada Lovelace/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "export PATH=\"/home/Ada Lovelace/.zavlin/bin:$PATH\"\n"
         "alias zv=\"zavlin\"\n"
         "# <<< zavlin <<<\n"},
        {Shell::fish, "/home/o'brien/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "fish_add_path --global --prepend \"/home/o'brien/.zavlin/bin\"\n"
         "abbr --add --global zv zavlin\n"
         "# <<< zavlin <<<\n"},
        {Shell::zsh, "/home/J\xC3\xBCrgen/.zavlin/bin",
         "# >>> zavlin >>>\n"
         "export PATH=\"/home/J\xC3\xBCrgen/.zavlin/bin:$PATH\"\n"
         "alias zv=\"zavlin\"\n"
         "# <<< zavlin <<<\n"},
    };
    // The folder is streamed with the failure so the report names the case.
    for (const auto& c : cases) {
        EXPECT_EQ(render_rc_block(c.shell, c.bin), c.block) << c.bin;
    }
}

TEST(RcBlock, QuotesFoldersThatDoubleQuotesWouldExpand) {
    struct Case {
        Shell shell;
        const char* bin;
        const char* path_line;
    };
    const Case cases[] = {
        {Shell::bash, "/h/$(id)/bin", "export PATH='/h/$(id)/bin'\":$PATH\""},
        {Shell::zsh, "/h/a\"b/bin", "export PATH='/h/a\"b/bin'\":$PATH\""},
        {Shell::bash, "/h/it's `x`/bin", "export PATH='/h/it'\\''s `x`/bin'\":$PATH\""},
        {Shell::zsh, "/h/a\\b!/bin", "export PATH='/h/a\\b!/bin'\":$PATH\""},
        {Shell::bash, "/h/a\nb/bin", "export PATH=$'/h/a\\x0ab/bin'\":$PATH\""},
        {Shell::bash, "/h/'\\\t/bin", "export PATH=$'/h/\\'\\\\\\x09/bin'\":$PATH\""},
        {Shell::fish, "/h/$HOME/bin", "fish_add_path --global --prepend '/h/$HOME/bin'"},
        {Shell::fish, "/h/it's\\/bin", "fish_add_path --global --prepend '/h/it\\'s\\\\/bin'"},
        {Shell::fish, "/h/\"\n/bin", "fish_add_path --global --prepend '/h/\"'\\x0a'/bin'"},
    };
    for (const auto& c : cases) {
        const std::string block = render_rc_block(c.shell, c.bin);
        // Exactly four line breaks means a line break in the folder was escaped rather than
        // splitting the PATH line.
        EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), 4) << block;
        // first points just past the start marker's line, so the substr is the second line, the
        // PATH line, without its "\n".
        const std::size_t first = block.find('\n') + 1;
        EXPECT_EQ(block.substr(first, block.find('\n', first) - first), c.path_line) << c.bin;
    }
}

// The byte 0xFF is not valid UTF-8. EF BF BD is U+FFFD encoded in UTF-8.
TEST(RcBlock, InvalidUtf8InTheFolderBecomesTheReplacementCharacter) {
    EXPECT_NE(render_rc_block(Shell::zsh, "/h/\xFF/bin").find("/h/\xEF\xBF\xBD/bin:$PATH"),
              std::string::npos);
}

TEST(RcBlock, FindsTheFirstCompleteBlock) {
    const std::string block = render_rc_block(Shell::zsh, "/h/.zavlin/bin");
    // n is the length of one whole block, and the expected ranges below are built from it.
    const std::size_t n = block.size();
    struct Case {
        std::string text;
        std::optional<RcBlockRange> range;
    };
    // A lone start marker, or an end marker that only precedes a start marker, gives no block.
    // "a\n\n" shifts the block to byte 3. A block without its final line break ends at the text's
    // end, n-1. With two blocks only the first is found.
    const Case cases[] = {
        {"", std::nullopt},
        {"export A=1\n", std::nullopt},
        {"# >>> zavlin >>>\nexport A=1\n", std::nullopt},
        {"# <<< zavlin <<<\n# >>> zavlin >>>\n", std::nullopt},
        {block, RcBlockRange{0, n}},
        {"a\n\n" + block + "b\n", RcBlockRange{3, 3 + n}},
        {block.substr(0, n - 1), RcBlockRange{0, n - 1}},                    // no final line break
        {"x # >>> zavlin >>>\n# <<< zavlin <<< y\nz", RcBlockRange{2, 38}},  // mid-line markers
        {block + block, RcBlockRange{0, n}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_rc_block(c.text), c.range) << c.text;
    }
}

TEST(RcBlock, RemovalKeepsTheRestOfTheText) {
    const std::string block = render_rc_block(Shell::bash, "/h/.zavlin/bin");
    struct Case {
        std::string text;
        std::string removed;
    };
    // Traces: "a"+block keeps "a" and, with nothing after, adds one "\n" to give "a\n".
    // block+"\n\nb" has an empty part before, so no separator is added, and the leading "\n"s are
    // dropped to give "b". Extra empty lines before a block are trimmed to one "\n" when nothing
    // follows.
    const Case cases[] = {
        {block, ""},
        {"a\n\n" + block + "b\n", "a\n\nb\n"},
        {"a\n\n" + block + "\nb\n", "a\n\nb\n"},
        {"a\n\n" + block, "a\n"},
        {"a" + block, "a\n"},
        {block + "\n\nb", "b"},
        {"a\n\n\n" + block.substr(0, block.size() - 1), "a\n"},
        {"a\n\n" + block + block, "a\n\n" + block},  // the second block stays
    };
    for (const auto& c : cases) {
        const auto range = find_rc_block(c.text);
        // ASSERT rather than EXPECT, because the range is dereferenced on the next line.
        ASSERT_TRUE(range) << c.text;
        EXPECT_EQ(remove_rc_block(c.text, *range), c.removed) << c.text;
    }
}

// The rendered block run by the real shells: whatever the home folder is called, the shims folder
// lands on PATH exactly as named and nothing in its name is run.

namespace fs = std::filesystem;
using test_support::TempDir;

// Runs `script` in `shell` without the user's configuration; returns what it printed.
ProcessOutput run_in(Shell shell, const std::string& script, const fs::path& sandbox) {
    // bash --norc --noprofile and zsh -f skip every start-up file. fish keeps its own start-up
    // files, so only the XDG variables below keep the user's configuration out.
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
    // PATH is fixed so that /usr/local/bin is its first entry. The print step cuts PATH at that
    // entry to see what the block put in front.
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
    // When the shell cannot start, the test has already failed. The empty output then makes the
    // later checks fail instead of crashing.
    return ran ? *ran : ProcessOutput{};
}

// Prints the first entry of PATH after the block has run.
std::string first_path_entry(Shell shell, const std::string& block, const fs::path& sandbox) {
    // "${PATH%%:/usr/local/bin*}" removes the longest suffix starting at ":/usr/local/bin". For
    // example, "/s/bin:/usr/local/bin:/usr/bin:/bin" becomes "/s/bin". Fish's PATH is a list, so
    // $PATH[1] is its first entry.
    const std::string print = shell == Shell::fish ? "printf '%s' $PATH[1]\n"
                                                   : "printf '%s' \"${PATH%%:/usr/local/bin*}\"\n";
    const ProcessOutput out = run_in(shell, block + print, sandbox);
    EXPECT_TRUE(out.succeeded()) << shell_name(shell) << ": " << out.err;
    // "INJECTED" on stderr would mean a command hidden in the folder name was run.
    EXPECT_EQ(out.err.find("INJECTED"), std::string::npos) << out.err;
    return out.out;
}

TEST(RcBlockInShells, HostileHomeFoldersStayLiteral) {
    struct Case {
        const char* name;
        bool fish;  // fish_add_path itself cannot take a folder holding a line break
    };
    // Each name tries one way out of the quoting: expansion, command substitution, closing quotes,
    // history expansion, or control characters.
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
    // One sandbox serves every case. Each case's folder lives under its own name, so the hostile
    // text becomes part of the full path that is quoted.
    const TempDir sandbox;
    for (const auto& c : cases) {
        const fs::path bin = sandbox.path() / c.name / ".zavlin" / "bin";
        fs::create_directories(bin);
        for (const Shell shell : k_all_shells) {
            if (shell == Shell::fish && !c.fish) continue;
            const std::string block = render_rc_block(shell, bin);
            // Comparing to bin.native() demands the exact bytes, so any expansion or lost escape
            // shows.
            EXPECT_EQ(first_path_entry(shell, block, sandbox.path()), bin.native())
                << shell_name(shell) << " with " << block;
        }
    }
}

}  // namespace
}  // namespace zavlin
