/*
 * Checks parse_version_file for each reader kind against exact declarations and warnings, then how
 * split_name_value parts a name from its version, and the per-kind order in which version files
 * are probed along with the source labels.
 */
#include "model/version_file.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

using Reader = VersionFileFormat::Reader;

// Declarations are compared in order as kind, declared text and source kind triples; warnings must
// match exactly and in order.
struct Expectation {
    std::vector<std::tuple<RuntimeKind, std::string, SourceKind>> declarations;
    std::vector<std::string> warnings;
};

void expect_parsed(const VersionFileFormat& format, std::string_view text, const Expectation& want) {
    const ParsedVersionFile got = parse_version_file(format, text);
    // Sizes are asserted first so the loop below never indexes past want.
    ASSERT_EQ(got.declarations.size(), want.declarations.size()) << text;
    for (std::size_t i = 0; i < got.declarations.size(); ++i) {
        const auto& [kind, declared, source] = want.declarations[i];
        EXPECT_EQ(got.declarations[i].kind, kind) << text;
        EXPECT_EQ(got.declarations[i].text, declared) << text;
        EXPECT_EQ(got.declarations[i].source_kind, source) << text;
    }
    EXPECT_EQ(got.warnings, want.warnings) << text;
}

TEST(VersionFile, RcReader) {
    const VersionFileFormat rc{Reader::rc};
    const auto Z = SourceKind::zavlinrc;
    // A repeated kind keeps its first value and warns with the later line's number.
    expect_parsed(rc, "node 18\nnode 20\n", {{{RuntimeKind::node, "18", Z}},
                                             {"line 2: `node` is declared more than once; the first one wins"}});
    // Comment lines, a lone CR line and a trailing "# why" are dropped; nodejs maps to node, names
    // match regardless of case, "@" separates as a space does, and "yarn = 4" keeps "= 4" as its
    // value.
    expect_parsed(rc, "# c\n\r\nnodejs >=18 <21 # why\r\nBun@1.1\nyarn = 4\n",
                  {{{RuntimeKind::node, ">=18 <21", Z}, {RuntimeKind::bun, "1.1", Z}, {RuntimeKind::yarn, "= 4", Z}}, {}});
    // Malformed and unknown lines each warn and declare nothing.
    expect_parsed(rc, "justaword\nruby 3\n", {{}, {"line 1: expected `<runtime> <version>`, got `justaword`",
                                                   "line 2: unknown runtime `ruby`"}});
    expect_parsed(rc, "\n\nNode 20", {{{RuntimeKind::node, "20", Z}}, {}});
}

TEST(VersionFile, ToolVersionsAndSingleLineReaders) {
    const VersionFileFormat tools{Reader::tool_versions};
    const auto T = SourceKind::tool_versions;
    // Unlike the rc reader this one warns of nothing: ruby, the extra 18.19.0, the later node line
    // and the garbage line all drop silently, leaving the first version after nodejs.
    expect_parsed(tools, "ruby 3.3\nnodejs 20.11.0 18.19.0\nnode 22\ngarbage\n",
                  {{{RuntimeKind::node, "20.11.0", T}}, {}});

    const VersionFileFormat nvmrc{Reader::single_line, RuntimeKind::node, SourceKind::nvmrc};
    // A file with only comments and blank lines warns as an empty one does.
    expect_parsed(nvmrc, "# only a comment\n\n", {{}, {"file is empty"}});
    expect_parsed(nvmrc, "", {{}, {"file is empty"}});
    // Leading blank lines are skipped, the first content line wins trimmed of its comment, and the
    // 20 after it is ignored.
    expect_parsed(nvmrc, "\n  lts/iron  # newest\n20\n", {{{RuntimeKind::node, "lts/iron", SourceKind::nvmrc}}, {}});
}

TEST(VersionFile, PackageJsonReader) {
    const VersionFileFormat pkg{Reader::package_json};
    const auto PM = SourceKind::package_manager_field;
    const auto E = SourceKind::engines;
    // The packageManager version loses its "+sha512" suffix and its surrounding spaces.
    expect_parsed(pkg, R"({"packageManager":" pnpm@9.12.0+sha512.abc "})", {{{RuntimeKind::pnpm, "9.12.0", PM}}, {}});
    // engines.pnpm adds nothing beside packageManager's pnpm and engines.npm is ignored, while the
    // engines node value keeps its leading space; the packageManager declaration comes first.
    expect_parsed(pkg, R"({"packageManager":"pnpm@9","engines":{"pnpm":"8","node":" >=20","npm":"10"}})",
                  {{{RuntimeKind::pnpm, "9", PM}, {RuntimeKind::node, " >=20", E}}, {}});
    // Only the "node" key yields a declaration here, and no warning is given.
    expect_parsed(pkg, R"({"engines":{"nodejs":"18","node":"20"}})", {{{RuntimeKind::node, "20", E}}, {}});
    expect_parsed(pkg, R"({"engines":{"node":""}})", {{{RuntimeKind::node, "", E}}, {}});
    expect_parsed(pkg, R"({"packageManager":"yarn@"})", {{}, {"`packageManager` has no version: `yarn@`"}});
    expect_parsed(pkg, R"({"packageManager":"npm@10"})", {{}, {"`packageManager` names an unmanaged tool `npm`"}});
    expect_parsed(pkg, R"({"packageManager":"pnpm"})",
                  {{}, {"`packageManager` must look like `pnpm@9.12.0`, got `pnpm`"}});
    expect_parsed(pkg, R"({"packageManager":5,"engines":[]})",
                  {{}, {"`packageManager` is not a string", "`engines` is not an object"}});
    expect_parsed(pkg, R"({"engines":{"bun":1}})", {{}, {"`engines.bun` is not a string"}});
    expect_parsed(pkg, "[1]", {{}, {"top level value is not an object"}});
    const ParsedVersionFile empty = parse_version_file(pkg, "");
    ASSERT_EQ(empty.warnings.size(), 1u);
    // Only the prefix is checked; the rest is the JSON parser's own message.
    EXPECT_TRUE(empty.warnings[0].starts_with("invalid JSON: ")) << empty.warnings[0];
}

TEST(VersionFile, SplitNameValue) {
    struct Case {
        std::string_view line;
        std::optional<std::pair<std::string_view, std::string_view>> want;
    };
    // The line splits at its first "@", "=" or whitespace, so "node = 20" keeps "= 20" and "node
    // >=18 <21" keeps the whole range; a missing name or value gives no pair.
    const Case cases[] = {
        {"node@20", std::pair{"node", "20"}},
        {"node=20", std::pair{"node", "20"}},
        {"node >=18 <21", std::pair{"node", ">=18 <21"}},
        {"node = 20", std::pair{"node", "= 20"}},
        {"node\t20", std::pair{"node", "20"}},
        {"node", std::nullopt},
        {"node@", std::nullopt},
        {"@20", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(split_name_value(c.line), c.want) << c.line;
}

TEST(VersionFile, ProbeOrderPerKind) {
    const auto names = [](RuntimeKind kind) {
        std::vector<std::string_view> out;
        for (const auto& probe : version_files_for(kind)) out.push_back(probe.name);
        return out;
    };
    using V = std::vector<std::string_view>;
    // Every kind checks .zavlinrc first and package.json last; yarn has no file of its own.
    EXPECT_EQ(names(RuntimeKind::node), (V{".zavlinrc", ".nvmrc", ".node-version", ".tool-versions", "package.json"}));
    EXPECT_EQ(names(RuntimeKind::bun), (V{".zavlinrc", ".bun-version", ".tool-versions", "package.json"}));
    EXPECT_EQ(names(RuntimeKind::yarn), (V{".zavlinrc", ".tool-versions", "package.json"}));
    EXPECT_EQ(source_kind_label(SourceKind::package_manager_field), "package.json packageManager");
    EXPECT_EQ(source_kind_from_name("version-file"), SourceKind::version_file);
}

}  // namespace
}  // namespace zavlin
