#include "main/command_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "view/command_catalogue.hpp"

namespace zavlin {
namespace {

TEST(CommandTable, RowsAreInDispatchOrder) {
    const std::vector<std::string_view> expected = {
        "install", "uninstall", "ls",     "ls-remote",       "use",      "pin",       "unpin",
        "which",   "current",   "setup",  "uninstall-shell", "scan",     "ignore",    "unignore",
        "audit",   "rehash",    "doctor", "status",          "projects", "dashboard", "commands",
        "__exec"};
    const auto& commands = cli_program().commands;
    ASSERT_EQ(commands.size(), expected.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].name, expected[i]);
        EXPECT_EQ(commands[i].visibility,
                  commands[i].name == "__exec" ? Visibility::hidden : Visibility::shown);
    }
}

TEST(CommandTable, ArgumentsAreConsistent) {
    for (const auto& command : cli_program().commands) {
        std::set<std::string_view> ids;
        std::set<std::string> long_names;
        for (const auto& arg : command.args) {
            EXPECT_TRUE(ids.insert(arg.id).second) << command.name << " " << arg.id;
            if (arg.kind != ArgKind::positional) {
                EXPECT_TRUE(long_names.insert(long_flag(arg)).second)
                    << command.name << " " << arg.id;
                EXPECT_NE(long_flag(arg), "--help") << command.name;
            }
        }
        for (const auto& arg : command.args) {
            if (!arg.conflicts_with.empty()) {
                EXPECT_TRUE(ids.count(arg.conflicts_with)) << command.name << " " << arg.id;
            }
            if (arg.default_value && arg.type == ValueType::choice) {
                EXPECT_TRUE(parse_choice(arg.choices, *arg.default_value))
                    << command.name << " " << arg.id;
            }
        }
    }
}

// What a reference usage line shows of a command's arguments: each option with whether a value
// follows it ("--line N", "--fail-on=LEVEL"), and each positional word with whether it repeats
// ("<runtime@version>...", "[path]...").
struct UsageShape {
    std::map<std::string, bool> options;  // long flag -> shown with a value
    std::vector<bool> positionals;        // repeated or not, in order
};

UsageShape usage_shape(std::string_view usage) {
    UsageShape shape;
    const std::string text(usage);
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        const std::string rest = it->suffix().str();
        const bool value =
            rest.starts_with("=") || (rest.size() > 1 && rest[0] == ' ' &&
                                      std::isalpha(static_cast<unsigned char>(rest[1])) != 0);
        shape.options[it->str()] = value;
    }
    const std::regex positional(R"((<[^>]+>|\[[^\]-][^\]]*\])(\.\.\.)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), positional);
         it != std::sregex_iterator(); ++it) {
        shape.positionals.push_back((*it)[2].matched);
    }
    return shape;
}

// The same, as the command's definition has it.
UsageShape definition_shape(const CommandDef& command) {
    UsageShape shape;
    for (const auto& arg : command.args) {
        if (arg.kind == ArgKind::positional) {
            shape.positionals.push_back(arg.repeatable);
        } else {
            shape.options[long_flag(arg)] = arg.kind == ArgKind::option;
        }
    }
    return shape;
}

// The table drives parsing and help; the core's catalogue is the reference people read. Every
// shown row has exactly one reference entry and the hidden one none, and each entry's usage line
// shows only options the row accepts, with a value exactly where the option takes one, and the
// row's positional arguments, repeated exactly where they repeat.
TEST(CommandTable, AgreesWithTheCommandCatalogueFieldByField) {
    std::size_t shown = 0;
    for (const auto& command : cli_program().commands) {
        const auto documented =
            std::count_if(command_catalogue().begin(), command_catalogue().end(),
                          [&](const CommandDoc& doc) { return doc.name == command.name; });
        EXPECT_EQ(documented, command.visibility == Visibility::shown ? 1 : 0) << command.name;
        if (command.visibility == Visibility::shown) ++shown;
    }
    EXPECT_EQ(command_catalogue().size(), shown);

    for (const auto& doc : command_catalogue()) {
        const auto& commands = cli_program().commands;
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const CommandDef& c) { return c.name == doc.name; });
        ASSERT_NE(command, commands.end()) << doc.name;
        const std::string prefix = "zv " + std::string(doc.name);
        ASSERT_EQ(doc.usage.substr(0, prefix.size()), prefix);
        const UsageShape usage = usage_shape(doc.usage.substr(prefix.size()));
        const UsageShape defined = definition_shape(*command);
        for (const auto& [flag, value] : usage.options) {
            ASSERT_TRUE(defined.options.count(flag)) << doc.usage << ": " << flag;
            EXPECT_EQ(value, defined.options.at(flag)) << doc.usage << ": " << flag;
        }
        EXPECT_EQ(usage.positionals, defined.positionals) << doc.usage;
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
