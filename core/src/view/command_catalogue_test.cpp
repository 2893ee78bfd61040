/*
 * Checks the compiled command catalogue and its JSON form against fixed expectations: the exact
 * names and order of the commands, each group's title, JSON identifier and members, one record's
 * texts, and the key layout of `command_reference_json`. `names_of` filters `command_catalogue()`
 * by group while keeping catalogue order, so the group test also proves that per-group listings
 * follow reference order. The JSON test walks the array in step with `k_all_command_groups`, so
 * reordering either one breaks it.
 */
#include "view/command_catalogue.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "view/command_reference.hpp"

namespace zavlin {
namespace {

// Collects the names of the entries in `group`, in catalogue order; a group with no entries gives
// an empty vector.
std::vector<std::string_view> names_of(CommandGroup group) {
    std::vector<std::string_view> names;
    for (const auto& doc : command_catalogue()) {
        if (doc.group == group) names.push_back(doc.name);
    }
    return names;
}

TEST(CommandCatalogue, HoldsEveryShownCommandOnceInReferenceOrder) {
    const std::vector<std::string_view> expected = {
        "install",  "uninstall", "ls",    "ls-remote",       "use",      "pin",      "unpin",
        "current",  "which",     "scan",  "ignore",          "unignore", "projects", "dashboard",
        "commands", "audit",     "setup", "uninstall-shell", "status",   "doctor",   "rehash"};
    std::vector<std::string_view> names;
    for (const auto& doc : command_catalogue()) {
        names.push_back(doc.name);
        // `rfind(prefix, 0)` returns 0 only when the string starts with the prefix, so usage must
        // begin with "zv " plus the name; for example, "zv current [--all] [--json]" passes for
        // "current".
        EXPECT_EQ(doc.usage.rfind("zv " + std::string(doc.name), 0), 0u) << doc.name;
        EXPECT_FALSE(doc.summary.empty()) << doc.name;
        EXPECT_FALSE(doc.detail.empty()) << doc.name;
        // ASSERT rather than EXPECT ends this test at an entry with no examples, because the loop
        // below checks every example against the same prefix.
        ASSERT_FALSE(doc.examples.empty()) << doc.name;
        for (const auto example : doc.examples) {
            EXPECT_EQ(example.rfind("zv " + std::string(doc.name), 0), 0u) << example;
        }
    }
    // Comparing the whole vector checks the count (21), the order and the absence of duplicates at
    // once; a hidden command in the table would appear here as an extra name.
    EXPECT_EQ(names, expected);
}

TEST(CommandCatalogue, GroupsListTheirCommandsInCatalogueOrder) {
    struct Case {
        CommandGroup group;
        std::string_view title;
        std::string_view json_name;
        std::vector<std::string_view> names;
    };
    const Case cases[] = {
        {CommandGroup::runtimes,
         "Runtimes",
         "runtimes",
         {"install", "uninstall", "ls", "ls-remote", "use"}},
        {CommandGroup::projects,
         "Projects",
         "projects",
         {"pin", "unpin", "current", "which", "scan", "ignore", "unignore", "projects"}},
        {CommandGroup::security, "Security", "security", {"dashboard", "audit"}},
        {CommandGroup::setup,
         "Setup and diagnostics",
         "setup",
         {"commands", "setup", "uninstall-shell", "status", "doctor", "rehash"}},
    };
    // `cases` and `k_all_command_groups` are read with the same index `i`, so the two must have
    // the same length and describe the groups in the same order.
    ASSERT_EQ(std::size(cases), k_all_command_groups.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(k_all_command_groups[i], c.group);
        EXPECT_EQ(group_name(c.group), c.title);
        EXPECT_EQ(group_json_name(c.group), c.json_name);
        EXPECT_EQ(names_of(c.group), c.names) << c.title;
    }
}

TEST(CommandCatalogue, RecordTextsAreExact) {
    // Index 7 is "current" in the order fixed by the first test; adding a command in front of it
    // shifts this index.
    const CommandDoc& current = command_catalogue()[7];
    EXPECT_EQ(current.name, "current");
    EXPECT_EQ(current.usage, "zv current [--all] [--json]");
    EXPECT_EQ(current.summary, "Show what runs here, and which file decided it.");
    EXPECT_EQ(current.detail,
              "This is the command that answers \"why am I on the wrong version?\". It exits "
              "non-zero when a declared runtime cannot run, so it works as a check in a script.");
    // The extra parentheses keep the comma in the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(current.examples, (std::vector<std::string_view>{"zv current", "zv current --json"}));
    EXPECT_EQ(current.group, CommandGroup::projects);

    // Non-ASCII punctuation is kept as UTF-8.
    EXPECT_EQ(command_catalogue()[1].detail,
              "The version must be exact \xE2\x80\x94 deleting the highest match of a range is "
              "not something anyone means.");
}

TEST(CommandReference, GroupsAndCommandsAreKeySortedMaps) {
    const nlohmann::json reference = command_reference_json();
    ASSERT_TRUE(reference.is_array());
    ASSERT_EQ(reference.size(), 4u);

    std::size_t commands = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const auto& group = reference[i];
        std::vector<std::string> keys;
        for (const auto& item : group.items()) keys.push_back(item.key());
        // "commands" comes before "group" although command_reference.cpp inserts "group" first,
        // because the JSON objects keep their keys sorted.
        EXPECT_EQ(keys, (std::vector<std::string>{"commands", "group"}));
        EXPECT_EQ(group["group"], group_name(k_all_command_groups[i]));
        for (const auto& command : group["commands"]) {
            EXPECT_EQ(command["group"], group_json_name(k_all_command_groups[i]));
            ++commands;
        }
    }
    // 21 is the catalogue's size, which proves that across the groups no command is dropped and
    // none is listed twice.
    EXPECT_EQ(commands, 21u);

    // The first command as a whole, and its keys in byte order.
    const std::string install = reference[0]["commands"][0].dump();
    EXPECT_EQ(install,
              R"({"detail":"The version can be exact, a range, `latest` or `lts`. Every download )"
              R"(is checked against the publisher's own SHA256 before it is unpacked.",)"
              R"("examples":["zv install node@lts","zv install node@20.18.0",)"
              R"("zv install bun@latest"],"group":"runtimes","name":"install",)"
              R"("summary":"Install a runtime.","usage":"zv install <runtime@version> [--json]"})");
    // The whole serialized reference is searched, so the hidden command's name must appear in no
    // field at all.
    EXPECT_EQ(reference.dump().find("__exec"), std::string::npos);
}

}  // namespace
}  // namespace zavlin
