#include "main/command_table.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "view/command_catalogue.hpp"

namespace zavlin {
namespace {

TEST(CommandTable, RowsAreInDispatchOrderAndMatchTheirRecords) {
    const std::vector<std::string_view> expected = {
        "install", "uninstall", "ls",     "ls-remote",       "use",      "pin",       "unpin",
        "which",   "current",   "setup",  "uninstall-shell", "scan",     "ignore",    "unignore",
        "audit",   "rehash",    "doctor", "status",          "projects", "dashboard", "commands",
        "__exec"};
    const auto rows = command_table();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i]);
        // The records of `Subcommand` are declared in the same order as the rows.
        EXPECT_EQ(rows[i].binding.alternative, i) << rows[i].name;
        EXPECT_EQ(rows[i].visibility,
                  rows[i].name == "__exec" ? Visibility::hidden : Visibility::shown);
    }
    EXPECT_EQ(std::variant_size_v<Subcommand>, rows.size());
}

TEST(CommandTable, ArgumentsAreConsistent) {
    for (const auto& row : command_table()) {
        std::set<std::string_view> ids;
        std::set<std::string> long_names;
        for (const auto& arg : row.args) {
            EXPECT_TRUE(ids.insert(arg.id).second) << row.name << " " << arg.id;
            if (arg.kind != ArgKind::positional) {
                EXPECT_TRUE(long_names.insert(long_flag(arg)).second) << row.name << " " << arg.id;
                EXPECT_NE(long_flag(arg), "--help") << row.name;
            }
        }
        for (const auto& arg : row.args) {
            if (!arg.conflicts_with.empty()) {
                EXPECT_TRUE(ids.count(arg.conflicts_with)) << row.name << " " << arg.id;
            }
            if (arg.default_value && arg.type == ValueType::choice) {
                EXPECT_TRUE(parse_choice(arg.choices, *arg.default_value))
                    << row.name << " " << arg.id;
            }
        }
    }
}

// The table drives parsing and the catalogue documents the commands; the two lists must name the
// same commands, and every option a reference usage line shows must be one the parser accepts.
TEST(CommandTable, AgreesWithTheCommandCatalogue) {
    std::set<std::string_view> shown;
    for (const auto& row : command_table()) {
        if (row.visibility == Visibility::shown) shown.insert(row.name);
    }
    std::set<std::string_view> documented;
    for (const auto& doc : command_catalogue()) documented.insert(doc.name);
    EXPECT_EQ(shown, documented);

    const std::regex option("--([a-z][a-z-]*)");
    const std::regex positional(R"(<[^>]+>|\[[^\]-][^\]]*\])");
    for (const auto& doc : command_catalogue()) {
        const CommandRow* row = nullptr;
        for (const auto& candidate : command_table()) {
            if (candidate.name == doc.name) row = &candidate;
        }
        ASSERT_NE(row, nullptr) << doc.name;
        std::set<std::string> flags;
        bool takes_positional = false;
        for (const auto& arg : row->args) {
            if (arg.kind == ArgKind::positional) {
                takes_positional = true;
            } else {
                flags.insert(long_flag(arg));
            }
        }
        const std::string usage(doc.usage.substr(3 + doc.name.size()));
        for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
             it != std::sregex_iterator(); ++it) {
            EXPECT_TRUE(flags.count(it->str())) << doc.name << " " << it->str();
        }
        EXPECT_EQ(std::regex_search(usage, positional), takes_positional) << doc.usage;
    }
}

TEST(Choices, ParseExactlyAndRoundTrip) {
    for (const auto format : {OutputFormat::table, OutputFormat::json, OutputFormat::csv}) {
        EXPECT_EQ(parse_output_format(output_format_text(format)), format);
    }
    for (const auto level : {FailOn::critical, FailOn::high, FailOn::medium, FailOn::low,
                             FailOn::eol, FailOn::never}) {
        EXPECT_EQ(parse_fail_on(fail_on_text(level)), level);
    }
    EXPECT_EQ(parse_output_format("CSV"), std::nullopt);
    EXPECT_EQ(parse_fail_on("Never"), std::nullopt);
    EXPECT_EQ(parse_fail_on(""), std::nullopt);
}

}  // namespace
}  // namespace zavlin
