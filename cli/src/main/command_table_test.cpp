#include "main/command_table.hpp"

#include <gtest/gtest.h>

#include <set>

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
