// The origin texts and the explanations of resolutions that run nothing.

#include "cmd/projects/resolution_problem.hpp"

#include <gtest/gtest.h>

#include "model/version_spec.hpp"
#include "testing/temp_dir.hpp"
#include "testing/terminal.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using R = KindResolution;

// Fills a Declaration in order: the declared text, the file it came from, and its source kind.
Declaration from(std::string text, std::optional<fs::path> file, SourceKind kind) {
    return {std::move(text), std::move(file), kind};
}

// The last case puts the byte 0xff and an escape character in the path. They must appear as
// visible escapes, not raw bytes.
TEST(ResolutionProblem, OriginLabels) {
    struct Case {
        Declaration declaration;
        std::string label;
    };
    const Case cases[] = {
        {from("20", "/p/.nvmrc", SourceKind::nvmrc), "/p/.nvmrc (.nvmrc)"},
        {from("20", "/p/.node-version", SourceKind::version_file),
         "/p/.node-version (version file)"},
        {from("9", "/p/package.json", SourceKind::package_manager_field),
         "/p/package.json (package.json packageManager)"},
        {from("lts", std::nullopt, SourceKind::global_default), "global default (config.json)"},
        {from("20", "/p/\xff\x1b/.zavlinrc", SourceKind::zavlinrc),
         "/p/\\xff\\x1b/.zavlinrc (.zavlinrc)"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_origin_label(c.declaration), c.label);
}

TEST(ResolutionProblem, TextsPerOutcome) {
    test_support::PlainStdout plain;  // no colour codes in the texts
    const test_support::TempDir home("zavlin-problem");
    // Two node installs exist only as folders under runtimes/node. Bun has none, which drives the
    // "nothing installed" case.
    for (const char* version : {"18.20.4", "20.18.0"})
        fs::create_directories(home / "runtimes/node" / version);
    // The parser's own error text for "banana" is reused, so the expected message does not depend
    // on its wording.
    const std::string bad_request = parse_version_spec("banana").error().message();

    struct Case {
        const char* name;
        KindResolution resolution;
        std::string command;
        std::string text;
    };
    // One case for each branch of resolution_problem, with a global-default declaration and a
    // shell-quoted install argument among them.
    const Case cases[] = {
        {"installed but the command is missing",
         {RuntimeKind::node,
          R::Resolved{from("20", "/p/.nvmrc", SourceKind::nvmrc), *parse_version("20.18.0")}},
         "corepack",
         "node v20.18.0 is resolved from /p/.nvmrc (.nvmrc), but `corepack` is missing from that "
         "install.\n"
         "  Reinstall it: zv uninstall node@20.18.0 && zv install node@20.18.0"},
        {"request not understood",
         {RuntimeKind::node,
          R::Unresolved{from("banana", "/p/.nvmrc", SourceKind::nvmrc), bad_request}},
         "node",
         "node version `banana` in /p/.nvmrc (.nvmrc) could not be understood: " + bad_request},
        {"nothing installed satisfies, quoted install argument",
         {RuntimeKind::node,
          R::Unresolved{from(">=99", "/p/.zavlinrc", SourceKind::zavlinrc), std::nullopt}},
         "npx",
         "this directory requires node `>=99`, and no installed version satisfies it.\n"
         "  Declared in: /p/.zavlinrc (.zavlinrc)\n"
         "  Install one: zv install 'node@>=99'"},
        {"default nothing satisfies",
         {RuntimeKind::pnpm,
          R::Unresolved{from("9", std::nullopt, SourceKind::global_default), std::nullopt}},
         "pnpm",
         "this directory requires pnpm `9`, and no installed version satisfies it.\n"
         "  Declared in: global default (config.json)\n"
         "  Install one: zv install pnpm@9"},
        {"undeclared, versions installed",
         {RuntimeKind::node, R::Undeclared{}},
         "node",
         "nothing here declares a node version, and none of the 2 installed version(s) is the "
         "default.\n"
         "  Use it everywhere: zv use node@20.18.0\n"
         "  Or just here:      zv pin node@20.18.0"},
        {"undeclared, nothing installed",
         {RuntimeKind::bun, R::Undeclared{}},
         "bunx",
         "nothing here declares a bun version and none is installed.\n"
         "  Install one: zv install bun@latest"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolution_problem(home.path(), c.resolution, c.command), c.text) << c.name;
    }
}

// rfind at position 0 checks that the text starts with the bold phrase.
TEST(ResolutionProblem, ThisDirectoryIsBoldOnATerminal) {
    test_support::PseudoTerminal terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal here";
    const test_support::StdoutTo on_terminal(terminal.slave());
    const KindResolution resolution{
        RuntimeKind::node, R::Unresolved{from("99", "/p/.nvmrc", SourceKind::nvmrc), std::nullopt}};
    // The home is never read on the unresolved branch, so a folder that does not exist is enough.
    const std::string text = resolution_problem("/nonexistent", resolution, "node");
    EXPECT_EQ(text.rfind("\x1b[1mthis directory\x1b[0m requires node `99`", 0), 0u) << text;
}

}  // namespace
}  // namespace zavlin
