/*
 * Tests the registry's JSON form, its lenient reading and its rejection of bad input, the
 * in-memory edits, and the locked update path. Saved files are compared byte for byte against the
 * expected text and then loaded back and compared with the registry that was saved. Table-driven
 * cases cover ignore rules, matching paths by component, and naming new records. Two tests drive
 * update_registry through concurrent threads and through keep, failure and undecodable-file
 * outcomes to check what reaches disk.
 */
#include "model/registry.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "model/home.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// Sets only path, name (the last component) and pin; every other field keeps its default.
ProjectRecord record(std::string path, bool pinned = false) {
    ProjectRecord r;
    r.path = path;
    r.name = fs::path(path).filename().native();
    r.pinned = pinned;
    return r;
}

TEST(Registry, WritesOnlyWhatIsPresent) {
    TempDir tmp;
    ASSERT_TRUE(save_registry(tmp.path(), ProjectRegistry{}));
    // An empty registry writes only the projects array, with scanned_at, scan_roots and ignored
    // left out and no final newline.
    EXPECT_EQ(read_text(registry_path(tmp.path())), "{\n  \"projects\": []\n}");

    ProjectRegistry registry;
    ProjectRecord full = record("/w/app");
    // Only branch and commit date are set, so the other git fields must be absent from the file.
    full.git = GitInfo{std::nullopt, "main", "2024-05-01", std::nullopt, std::nullopt};
    full.runtimes = {ProjectRuntime{RuntimeKind::node, "20", fs::path("/w/app/.nvmrc"),
                                    SourceKind::nvmrc, parse_version("20.11.0")},
                     ProjectRuntime{RuntimeKind::bun, {}, {}, {}, {}}};
    full.workspace_members = {"/w/app/pkg"};
    full.node_modules_bytes = 42;
    full.last_modified = "2024-05-02";
    // /w/bare sorts after /w/app by path, yet it is listed first: saving keeps the order it is
    // given.
    registry.projects = {record("/w/bare", true), full};
    registry.scanned_at = "2024-05-03T00:00:00Z";
    registry.scan_roots = {"/w"};
    ASSERT_TRUE(save_registry(tmp.path(), registry));
    EXPECT_EQ(read_text(registry_path(tmp.path())), R"({
  "projects": [
    {
      "path": "/w/bare",
      "name": "bare",
      "node_modules_bytes": 0,
      "pinned": true
    },
    {
      "path": "/w/app",
      "name": "app",
      "workspace_members": [
        "/w/app/pkg"
      ],
      "git": {
        "branch": "main",
        "last_commit_date": "2024-05-01"
      },
      "runtimes": [
        {
          "kind": "node",
          "declared": "20",
          "source": "/w/app/.nvmrc",
          "source_kind": "nvmrc",
          "resolved": "20.11.0"
        },
        {
          "kind": "bun"
        }
      ],
      "node_modules_bytes": 42,
      "last_modified": "2024-05-02",
      "pinned": false
    }
  ],
  "scanned_at": "2024-05-03T00:00:00Z",
  "scan_roots": [
    "/w"
  ]
})");
    // The round trip must give back an equal registry, so every written field has to decode to the
    // same value.
    EXPECT_EQ(load_registry(tmp.path()).value(), registry);
}

TEST(Registry, ReadsLenientlyAndRejectsBadShapes) {
    struct Case {
        std::string text;
        std::string error;  // empty when it loads
    };
    // Loading accepts null for optional fields, unknown fields, a record given as an array, and a
    // variant written as an object. It rejects a missing required field, null for a non-optional
    // field, a duplicate field, an unknown variant, an invalid version, and empty or trailing
    // text.
    const Case cases[] = {
        {"{}", ""},
        {R"({"projects":[{"path":"/a","name":"a","git":null,"runtimes":[{"kind":"node","source_kind":null}],"x":1}]})",
         ""},
        {R"({"projects":[["/a","a"]]})", ""},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"node","source_kind":{"zavlinrc":null}}]}]})",
         ""},
        {R"({"projects":[{"path":"/a"}]})", "missing field `name`"},
        {R"({"projects":[{"path":"/a","name":"a","pinned":null}]})", "invalid type"},
        {R"({"projects":[{"path":"/a","name":"a","name":"b"}]})", "duplicate field `name`"},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"nodejs"}]}]})",
         "unknown variant `nodejs`"},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"node","resolved":"20"}]}]})",
         "`20` is not a semantic version"},
        {"", "could not parse"},
        {"{} x", "could not parse"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        // Each case gets its own home, so one case's file never affects the next.
        write_text(registry_path(tmp.path()), c.text);
        const auto loaded = load_registry(tmp.path());
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << c.text << ": " << loaded.error().message();
            continue;
        }
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_TRUE(loaded.error().is<CoreError::Json>()) << c.text;
        EXPECT_NE(loaded.error().message().find(c.error), std::string::npos)
            << loaded.error().message();
        EXPECT_EQ(read_text(registry_path(tmp.path())), c.text);  // never rewritten by loading
    }
    TempDir empty;
    // A home with no projects.json loads as the empty registry, not as an error.
    EXPECT_EQ(load_registry(empty.path()).value(), ProjectRegistry{});
}

TEST(Registry, UpsertKeepsPinsAndSortsByPathComponents) {
    // /a-b comes before /a/b here, out of component order, so the first upsert has to sort the
    // whole list.
    std::vector<ProjectRecord> projects = {record("/a-b"), record("/a/b", true), record("/a")};
    // The trailing slash still matches /a/b, so this replaces the pinned record: the pin is kept
    // and the new byte count and spelling are taken.
    ProjectRecord replacement = record("/a/b/");
    replacement.node_modules_bytes = 7;
    upsert_project(projects, replacement);
    upsert_project(projects, record("/c", true));
    upsert_project(projects, record("/a/a"));  // into the middle of a sorted list
    ASSERT_EQ(projects.size(), 5u);
    EXPECT_EQ(projects[0].path, "/a");
    EXPECT_EQ(projects[1].path, "/a/a");
    EXPECT_EQ(projects[2].path, "/a/b/");
    EXPECT_TRUE(projects[2].pinned);
    EXPECT_EQ(projects[2].node_modules_bytes, 7u);
    // /a-b sorts after /a/b because comparison goes by component; in raw text '-' sorts before
    // '/'.
    EXPECT_EQ(projects[3].path, "/a-b");
    EXPECT_TRUE(projects[4].pinned);
}

TEST(Registry, NewRecordsTakeTheFolderName) {
    struct Case {
        fs::path folder;
        std::string name;
    };
    // A trailing slash still names the last folder, the root names itself, and a last component
    // that is not UTF-8 comes out as the replacement character.
    const Case cases[] = {
        {"/home/u/dev/app", "app"},
        {"/home/u/dev/app/", "app"},
        {"/", "/"},
        {"/home/u/\xff", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const ProjectRecord record = new_project_record(c.folder);
        EXPECT_EQ(record.path, c.folder);
        EXPECT_EQ(record.name, c.name) << c.folder;
        EXPECT_FALSE(record.pinned);
        EXPECT_TRUE(record.runtimes.empty());
        EXPECT_FALSE(record.git);
    }
}

TEST(Registry, FindsRecordsComponentByComponent) {
    // Two records share /a/b; renaming the second lets the test show that the first one is
    // returned.
    std::vector<ProjectRecord> projects = {new_project_record("/a/b"), new_project_record("/a/c"),
                                           new_project_record("/a/b")};
    projects[2].name = "second";
    EXPECT_EQ(find_project_by_path(projects, "/a/b/"), &projects[0]);
    // Repeated separators and a trailing "." component still match /a/c.
    EXPECT_EQ(find_project_by_path(projects, "/a//c/."), &projects[1]);
    EXPECT_EQ(find_project_by_path(projects, "/a"), nullptr);
    // A relative path never matches an absolute record, even with the same components.
    EXPECT_EQ(find_project_by_path(projects, "a/b"), nullptr);
}

// Ignore rules stay narrow and sorted, and take the projects below them out of the registry.
TEST(Registry, IgnoreRulesTable) {
    // Each row gives the starting rules and projects, the path to ignore, and the expected rules,
    // removal count and remaining projects. A narrower rule is replaced, and /u/dev/ab survives
    // /u/dev/a because matching goes by component. A covered path changes nothing, with or without
    // a trailing slash. Rules sort by component, so /u/dev/a/b precedes /u/dev/a-b.
    const struct {
        std::vector<fs::path> ignored;
        std::vector<std::string> projects;
        fs::path path;
        std::vector<fs::path> after;
        std::size_t removed;
        std::vector<std::string> left;
    } cases[] = {
        {{"/u/dev/a/x", "/u/dev/b"}, {}, "/u/dev/a", {"/u/dev/a", "/u/dev/b"}, 0, {}},
        {{}, {"/u/dev/a", "/u/dev/a/web", "/u/dev/ab"}, "/u/dev/a", {"/u/dev/a"}, 2, {"/u/dev/ab"}},
        {{"/u/dev/a"}, {"/u/dev/a/web"}, "/u/dev/a/web", {"/u/dev/a"}, 0, {"/u/dev/a/web"}},
        {{"/u/dev/a"}, {}, "/u/dev/a/", {"/u/dev/a"}, 0, {}},
        {{"/u/dev/b"}, {}, "/u/dev/a-b", {"/u/dev/a-b", "/u/dev/b"}, 0, {}},
        {{"/u/dev/a-b"}, {}, "/u/dev/a/b", {"/u/dev/a/b", "/u/dev/a-b"}, 0, {}},
    };
    for (const auto& c : cases) {
        ProjectRegistry registry;
        registry.ignored = c.ignored;
        for (const std::string& path : c.projects) registry.projects.push_back(record(path));
        EXPECT_EQ(add_ignore_rule(registry, c.path), c.removed) << c.path;
        EXPECT_EQ(registry.ignored, c.after) << c.path;
        std::vector<std::string> left;
        for (const ProjectRecord& project : registry.projects) left.push_back(project.path);
        EXPECT_EQ(left, c.left) << c.path;
        // After the call the path is always ignored, whether the rule was added or was already
        // covered.
        EXPECT_TRUE(is_ignored(registry, c.path));
    }
}

// Updates under the lock each start from the file as the last one left it: none is lost.
TEST(Registry, ConcurrentUpdatesLoseNothing) {
    const TempDir home;
    std::vector<std::thread> threads;
    // Sixteen threads each add one distinct rule; a load-edit-save that ran outside the lock could
    // overwrite another thread's save and drop its entry.
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, i] {
            const auto updated =
                update_registry(home.path(), [&](ProjectRegistry& stored) -> Result<SaveChoice> {
                    stored.ignored.push_back("/ignored/" + std::to_string(i));
                    return SaveChoice::save;
                });
            EXPECT_TRUE(updated) << updated.error().message();
        });
    }
    for (std::thread& thread : threads) thread.join();
    // All sixteen entries are present only if each update loaded the file after the previous save.
    EXPECT_EQ(load_registry(home.path())->ignored.size(), 16u);
}

TEST(Registry, AnUpdateThatKeepsOrFailsWritesNothing) {
    const TempDir home;
    // keep still returns the edited registry, but nothing is written, so the home has no
    // projects.json.
    const auto kept =
        update_registry(home.path(), [](ProjectRegistry& stored) -> Result<SaveChoice> {
            stored.ignored.push_back("/x");
            return SaveChoice::keep;
        });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->ignored.size(), 1u);
    EXPECT_FALSE(fs::exists(registry_path(home.path())));
    // The edit's error comes back unchanged, and nothing is saved.
    const auto failed = update_registry(home.path(), [](ProjectRegistry&) -> Result<SaveChoice> {
        return config_error("refused");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "refused");
    EXPECT_FALSE(fs::exists(registry_path(home.path())));

    // An undecodable file fails the update with a Json error, and the file stays byte for byte as
    // it was.
    write_text(registry_path(home.path()), "{\"projects\": [");
    EXPECT_TRUE(
        update_registry(home.path(),
                        [](ProjectRegistry&) -> Result<SaveChoice> { return SaveChoice::save; })
            .error()
            .is<CoreError::Json>());
    EXPECT_EQ(read_text(registry_path(home.path())), "{\"projects\": [");
}

TEST(Registry, UnignoreRemovesEveryEqualEntry) {
    ProjectRegistry registry;
    // Three entries, two of which are the same path when compared by component.
    registry.ignored = {"/a/b", "/x", "/a//b/."};
    EXPECT_TRUE(unignore_path(registry, "/a/b/"));
    EXPECT_EQ(registry.ignored, std::vector<fs::path>{"/x"});
    EXPECT_FALSE(unignore_path(registry, "/y"));
    EXPECT_EQ(registry.ignored, std::vector<fs::path>{"/x"});
}

}  // namespace
}  // namespace zavlin
