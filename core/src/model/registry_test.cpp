#include "model/registry.hpp"

#include <gtest/gtest.h>

#include "model/home.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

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
    EXPECT_EQ(read_text(registry_path(tmp.path())), "{\n  \"projects\": []\n}");

    ProjectRegistry registry;
    ProjectRecord full = record("/w/app");
    full.git = GitInfo{std::nullopt, "main", "2024-05-01", std::nullopt, std::nullopt};
    full.runtimes = {ProjectRuntime{RuntimeKind::node, "20", fs::path("/w/app/.nvmrc"), SourceKind::nvmrc,
                                    parse_version("20.11.0")},
                     ProjectRuntime{RuntimeKind::bun, {}, {}, {}, {}}};
    full.workspace_members = {"/w/app/pkg"};
    full.node_modules_bytes = 42;
    full.last_modified = "2024-05-02";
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
    EXPECT_EQ(load_registry(tmp.path()).value(), registry);
}

TEST(Registry, ReadsLenientlyAndRejectsBadShapes) {
    struct Case {
        std::string text;
        std::string error;  // empty when it loads
    };
    const Case cases[] = {
        {"{}", ""},
        {R"({"projects":[{"path":"/a","name":"a","git":null,"runtimes":[{"kind":"node","source_kind":null}],"x":1}]})", ""},
        {R"({"projects":[["/a","a"]]})", ""},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"node","source_kind":{"zavlinrc":null}}]}]})", ""},
        {R"({"projects":[{"path":"/a"}]})", "missing field `name`"},
        {R"({"projects":[{"path":"/a","name":"a","pinned":null}]})", "invalid type"},
        {R"({"projects":[{"path":"/a","name":"a","name":"b"}]})", "duplicate field `name`"},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"nodejs"}]}]})", "unknown variant `nodejs`"},
        {R"({"projects":[{"path":"/a","name":"a","runtimes":[{"kind":"node","resolved":"20"}]}]})",
         "`20` is not a semantic version"},
        {"", "could not parse"},
        {"{} x", "could not parse"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        write_text(registry_path(tmp.path()), c.text);
        const auto loaded = load_registry(tmp.path());
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << c.text << ": " << loaded.error().message();
            continue;
        }
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_TRUE(loaded.error().is<CoreError::Json>()) << c.text;
        EXPECT_NE(loaded.error().message().find(c.error), std::string::npos) << loaded.error().message();
        EXPECT_EQ(read_text(registry_path(tmp.path())), c.text);  // never rewritten by loading
    }
    TempDir empty;
    EXPECT_EQ(load_registry(empty.path()).value(), ProjectRegistry{});
}

TEST(Registry, UpsertKeepsPinsAndSortsByPathComponents) {
    std::vector<ProjectRecord> projects = {record("/a-b"), record("/a/b", true), record("/a")};
    ProjectRecord replacement = record("/a/b/");
    replacement.node_modules_bytes = 7;
    upsert_project(projects, replacement);
    upsert_project(projects, record("/c", true));
    ASSERT_EQ(projects.size(), 4u);
    EXPECT_EQ(projects[0].path, "/a");
    EXPECT_EQ(projects[1].path, "/a/b/");
    EXPECT_TRUE(projects[1].pinned);
    EXPECT_EQ(projects[1].node_modules_bytes, 7u);
    EXPECT_EQ(projects[2].path, "/a-b");
    EXPECT_TRUE(projects[3].pinned);
}

TEST(Registry, UnignoreRemovesEveryEqualEntry) {
    ProjectRegistry registry;
    registry.ignored = {"/a/b", "/x", "/a//b/."};
    EXPECT_TRUE(unignore_path(registry, "/a/b/"));
    EXPECT_EQ(registry.ignored, std::vector<fs::path>{"/x"});
    EXPECT_FALSE(unignore_path(registry, "/y"));
    EXPECT_EQ(registry.ignored, std::vector<fs::path>{"/x"});
}

}  // namespace
}  // namespace zavlin
