// The project a working folder belongs to, and how the registry learns of it.

#include "cmd/projects/project_folder.hpp"

#include <gtest/gtest.h>

#include "model/registry.hpp"
#include "testing/temp_dir.hpp"
#include "util/user_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// Each case builds a fresh temporary tree, adds any links, then walks up from `start` with the
// user's home set to root/user. `found` is relative to that root, and nullopt means no folder
// qualifies.
TEST(ProjectFolder, NearestFolderHoldingAVersionFile) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to the temporary root; "dir/" makes a folder
        std::vector<std::pair<std::string, std::string>> links;  // link -> target
        std::string start;
        std::optional<std::string> found;
    };
    // In "the walk stops at the user's home", package.json sits at the root above user/, yet
    // nothing is expected: user holds no version file, so the walk gives up there. The link case
    // names the home through user -> data/u, and the walk still stops at data/u before it reaches
    // data/package.json.
    const Case cases[] = {
        {"the folder itself", {"user/p/.nvmrc"}, {}, "user/p", "user/p"},
        {"an ancestor", {"user/p/package.json"}, {}, "user/p/a/b", "user/p"},
        {"the nearest wins",
         {"user/p/.nvmrc", "user/p/a/.tool-versions"},
         {},
         "user/p/a/b",
         "user/p/a"},
        {"every name counts", {"user/p/.bun-version"}, {}, "user/p/a", "user/p"},
        {"a folder under the name counts", {"user/p/.zavlinrc/"}, {}, "user/p/a", "user/p"},
        {"the user's home itself", {"user/.node-version"}, {}, "user/p/a", "user"},
        {"nothing up to the user's home", {"user/p/a/"}, {}, "user/p/a", std::nullopt},
        {"the walk stops at the user's home",
         {"package.json", "user/p/"},
         {},
         "user/p",
         std::nullopt},
        {"the walk stops at the user's home reached through a link",
         {"data/package.json", "data/u/p/"},
         {{"user", "data/u"}},
         "data/u/p",
         std::nullopt},
        {"outside the user's home the walk goes on",
         {"out/package.json", "out/x/y/"},
         {},
         "out/x/y",
         "out"},
        {"a dangling link does not count",
         {"user/p/a/"},
         {{"user/p/a/.nvmrc", "nowhere"}},
         "user/p/a",
         std::nullopt},
        {"a link to a file counts",
         {"user/target"},
         {{"user/p/.nvmrc", "../target"}},
         "user/p",
         "user/p"},
    };
    for (const auto& c : cases) {
        const TempDir root("zavlin-project");
        for (const std::string& file : c.files) {
            // A trailing slash makes a folder, not a file. This lets a start folder exist without
            // any version file, or makes a folder named .zavlinrc.
            if (file.ends_with("/")) {
                fs::create_directories(root / file);
            } else {
                // Only the presence of a file counts, so its text can be anything.
                write_text(root / file, "20\n");
            }
        }
        for (const auto& [link, target] : c.links) {
            // create_symlink does not make missing parents. The target is stored as given, so
            // "../target" from user/p points at user/target.
            fs::create_directories((root / link).parent_path());
            fs::create_symlink(target, root / link);
        }
        const auto found = nearest_project_folder(root / c.start, user_home_stop(root / "user"));
        const std::optional<fs::path> expected =
            c.found ? std::optional<fs::path>(root / *c.found) : std::nullopt;
        EXPECT_EQ(found, expected) << c.name;
    }
}

// The registry is seeded with a renamed, pinned record and an ignored path. Registering
// "/w/known/" must match that record despite the trailing slash, and registering /w/app twice must
// leave one record.
TEST(ProjectFolder, RegistersOnlyNewFolders) {
    const TempDir home("zavlin-register");
    ProjectRegistry registry;
    ProjectRecord pinned = new_project_record("/w/known");
    pinned.name = "custom";
    pinned.pinned = true;
    registry.projects.push_back(pinned);
    registry.ignored.push_back("/w/ignored");
    ASSERT_TRUE(save_registry(home.path(), registry));

    ASSERT_TRUE(register_project_folder(home.path(), "/w/known/"));
    ASSERT_TRUE(register_project_folder(home.path(), "/w/app"));
    ASSERT_TRUE(register_project_folder(home.path(), "/w/app"));
    const auto loaded = load_registry(home.path());
    ASSERT_TRUE(loaded);
    // One new record is added for /w/app. The test expects it ahead of the pinned record, with its
    // name taken from the last component.
    ASSERT_EQ(loaded->projects.size(), 2u);
    EXPECT_EQ(loaded->projects[0].path, "/w/app");
    EXPECT_EQ(loaded->projects[0].name, "app");
    EXPECT_FALSE(loaded->projects[0].pinned);
    // The pinned record, including its custom name, and the ignored list come back unchanged.
    EXPECT_EQ(loaded->projects[1], pinned);
    EXPECT_EQ(loaded->ignored, registry.ignored);
}

// A truncated JSON registry makes registration fail with a Json error, and the file stays byte for
// byte as written, so nothing was saved.
TEST(ProjectFolder, UnreadableRegistryFailsAndStaysAsItWas) {
    const TempDir home("zavlin-register");
    write_text(home / "projects.json", "{\"projects\": [");
    const auto registered = register_project_folder(home.path(), "/w/app");
    ASSERT_FALSE(registered);
    EXPECT_TRUE(registered.error().is<CoreError::Json>()) << registered.error().message();
    EXPECT_EQ(read_text(home / "projects.json"), "{\"projects\": [");
}

}  // namespace
}  // namespace zavlin
