// `zavlin current` run as a real process against a temporary home.

#include <gtest/gtest.h>

#include "model/version_spec.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::write_text;

class Current : public ::testing::Test {
protected:
    // Both node versions exist for every test. `.nvmrc` "20" resolves to 20.18.0, and a default of
    // "18" resolves to 18.20.4, each the only installed match.
    void SetUp() override {
        h.install("node", "18.20.4", {"node"});
        h.install("node", "20.18.0", {"node"});
    }
    // A folder below the user's home holding these files.
    fs::path project(const std::string& name, const std::map<std::string, std::string>& files) {
        const fs::path dir = h.folder(name);
        // Files are written as given, without a trailing newline unless the text holds one. The
        // JSON test relies on this for `.nvmrc` "banana".
        for (const auto& [file, text] : files) write_text(dir / file, text);
        return dir;
    }
    test_support::TestHome h;
};

TEST_F(Current, TableWarningsAndProblems) {
    // The garbage `.zavlinrc` line only yields a warning, so node still resolves through `.nvmrc`
    // "20" to 20.18.0. pnpm, declared by packageManager, is unresolved because no pnpm is
    // installed, so that case exits 1 with both the warning and the install hint.
    const fs::path mixed =
        project("mixed", {{".zavlinrc", "garbage\n"},
                          {".nvmrc", "20\n"},
                          {"package.json", R"({"packageManager": "pnpm@9.1.0"})"}});
    // "banana" is declared but is no version spec, so node is unresolved with a "could not be
    // understood" problem, not an install hint.
    const fs::path malformed = project("malformed", {{".nvmrc", "banana\n"}});
    // Empty folder: with no defaults, nothing applies and the hint prints with status 0. With a
    // node default of "18" and --all, node shows 18.20.4 from config.json and the other four kinds
    // show a dash.
    const fs::path empty = project("empty", {});
    // The expected detail comes from parse_version_spec itself, so the test follows whatever
    // message that parser produces.
    const std::string bad_request = parse_version_spec("banana").error().message();
    const std::string nothing =
        "  nothing declared here and no global defaults are set.\n"
        "  Pin one with `zv pin node@lts`, or set a default with `zv use node@lts`.\n";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path cwd;
        std::map<std::string, std::string> defaults;
        int status;
        std::string out;
        std::string err;
    };
    // The cases share one home and run in order. Each calls set_defaults first, so defaults set by
    // the --all case do not leak into later ones.
    const Case cases[] = {
        {"resolved and unresolved kinds, warnings first",
         {"current"},
         mixed,
         {},
         1,
         mixed.native() +
             "\n\n"
             "  runtime  version     source\n"
             "  node     20.18.0     " +
             (mixed / ".nvmrc").native() +
             " (.nvmrc)\n"
             "  pnpm     unresolved  " +
             (mixed / "package.json").native() + " (package.json packageManager)\n",
         "\nwarning: " + (mixed / ".zavlinrc").native() +
             "\n  line 1: expected `<runtime> <version>`, got `garbage`\n"
             "\nthis directory requires pnpm `9.1.0`, and no installed version satisfies it.\n"
             "  Declared in: " +
             (mixed / "package.json").native() +
             " (package.json packageManager)\n"
             "  Install one: zv install pnpm@9.1.0\n"},
        {"a request that is no version",
         {"current", "--dir", malformed.native()},
         h.root(),
         {},
         1,
         malformed.native() +
             "\n\n"
             "  runtime  version     source\n"
             "  node     unresolved  " +
             (malformed / ".nvmrc").native() + " (.nvmrc)\n",
         "\nnode version `banana` in " + (malformed / ".nvmrc").native() +
             " (.nvmrc) could not be understood: " + bad_request + "\n"},
        {"nothing declared, no defaults",
         {"current"},
         empty,
         {},
         0,
         empty.native() + "\n\n" + nothing,
         ""},
        {"--all lists every kind",
         {"current", "--all"},
         empty,
         {{"node", "18"}},
         0,
         empty.native() + "\n\n"
                          "  runtime  version  source\n"
                          "  node     18.20.4  global default (config.json)\n"
                          "  bun      \u2014        not declared, no global default\n"
                          "  deno     \u2014        not declared, no global default\n"
                          "  pnpm     \u2014        not declared, no global default\n"
                          "  yarn     \u2014        not declared, no global default\n",
         ""},
        {"a folder that does not exist",
         {"current", "--dir", (h.user() / "gone").native()},
         empty,
         {},
         1,
         "",
         "error: no such directory: " + (h.user() / "gone").native() +
             "\n  caused by: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        h.set_defaults(c.defaults);
        // Each case runs the real binary as a child process in its own working directory; `--dir`
        // overrides that directory where given.
        const test_support::ChildRun run = h.zavlin(c.args, c.cwd);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
}

TEST_F(Current, JsonReportsEveryKindAndAlwaysSucceeds) {
    const fs::path mixed =
        project("mixed", {{".zavlinrc", "garbage\n"},
                          {".nvmrc", "banana"},
                          {"package.json", R"({"packageManager": "pnpm@9.1.0"})"}});
    // bun's default "1" matches nothing installed, so it is unsatisfied with reason not-installed
    // and file null. deno's default "2" resolves to 2.0.0 once installed on the next line.
    h.set_defaults({{"bun", "1"}, {"deno", "2"}});
    h.install("deno", "2.0.0", {"deno"});
    // As in the table test, the malformed detail is whatever parse_version_spec reports for
    // "banana".
    const std::string bad_request = parse_version_spec("banana").error().message();
    const std::string m = mixed.native();
    const std::string expected =
        "{\n"
        "  \"dir\": \"" +
        m +
        "\",\n"
        "  \"resolutions\": [\n"
        "    {\n"
        "      \"kind\": \"node\",\n"
        "      \"status\": \"unsatisfied\",\n"
        "      \"source\": {\n"
        "        \"kind\": \"nvmrc\",\n"
        "        \"file\": \"" +
        m +
        "/.nvmrc\",\n"
        "        \"raw\": \"banana\"\n"
        "      },\n"
        "      \"reason\": \"malformed\",\n"
        "      \"detail\": \"" +
        bad_request +
        "\"\n"
        "    },\n"
        "    {\n"
        "      \"kind\": \"bun\",\n"
        "      \"status\": \"unsatisfied\",\n"
        "      \"source\": {\n"
        "        \"kind\": \"global-default\",\n"
        "        \"file\": null,\n"
        "        \"raw\": \"1\"\n"
        "      },\n"
        "      \"reason\": \"not-installed\"\n"
        "    },\n"
        "    {\n"
        "      \"kind\": \"deno\",\n"
        "      \"status\": \"resolved\",\n"
        "      \"version\": \"2.0.0\",\n"
        "      \"source\": {\n"
        "        \"kind\": \"global-default\",\n"
        "        \"file\": null,\n"
        "        \"raw\": \"2\"\n"
        "      }\n"
        "    },\n"
        "    {\n"
        "      \"kind\": \"pnpm\",\n"
        "      \"status\": \"unsatisfied\",\n"
        "      \"source\": {\n"
        "        \"kind\": \"package-manager-field\",\n"
        "        \"file\": \"" +
        m +
        "/package.json\",\n"
        "        \"raw\": \"9.1.0\"\n"
        "      },\n"
        "      \"reason\": \"not-installed\"\n"
        "    },\n"
        "    {\n"
        "      \"kind\": \"yarn\",\n"
        "      \"status\": \"undeclared\"\n"
        "    }\n"
        "  ],\n"
        "  \"warnings\": [\n"
        "    {\n"
        "      \"file\": \"" +
        m +
        "/.zavlinrc\",\n"
        "      \"message\": \"line 1: expected `<runtime> <version>`, got `garbage`\"\n"
        "    }\n"
        "  ]\n"
        "}\n";
    // The status is 0 even though node, bun and pnpm are unsatisfied, and standard error stays
    // empty because the JSON form carries warnings inside the document.
    const test_support::ChildRun run = h.zavlin({"current", "--json"}, mixed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
}

TEST_F(Current, JsonRefusesPathsThatAreNotUtf8) {
    // The folder name holds a byte that is not valid UTF-8, so path_json refuses it and the whole
    // JSON document fails with status 1.
    const fs::path odd = project("odd-\xff", {{".nvmrc", "20"}});
    const test_support::ChildRun run = h.zavlin({"current", "--json"}, odd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: path contains invalid UTF-8 characters\n");
    // The table shows such a path with the bad byte escaped instead.
    const test_support::ChildRun table = h.zavlin({"current"}, odd);
    EXPECT_EQ(table.status, 0);
    // rfind with position 0 checks only the prefix: the output must start with the escaped path
    // followed by the blank line that precedes the table.
    EXPECT_EQ(table.out.rfind(h.user().native() + "/odd-\\xff\n\n", 0), 0u) << table.out;
}

}  // namespace
}  // namespace zavlin
