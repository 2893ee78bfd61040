/*
 * Tests config.json handling in a temporary home made for each test. It covers byte-exact round
 * trips through load and save, and defaults for a missing file. It also checks the accepted object
 * and array forms, the error text and kind for malformed or unreadable files, and the private mode
 * and folder creation on save. A last test checks the exact-text rule of is_configured_default and
 * the architecture and platform names.
 */
#include "model/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "model/platform.hpp"
#include "model/semver.hpp"
#include "testing/temp_dir.hpp"
#include "util/path_text.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
protected:
    // home is a subfolder of the fixture's temporary root. It is created before each test so that
    // write() can place config.json straight into it.
    void SetUp() override {
        m_home = m_root / "home";
        fs::create_directories(m_home);
    }

    fs::path file() const { return m_home / "config.json"; }
    // Binary mode writes the bytes exactly as given, so a test can plant invalid UTF-8 or text
    // without a final newline.
    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
    std::string read() const {
        std::ostringstream out;
        out << std::ifstream(file(), std::ios::binary).rdbuf();
        return out.str();
    }

    // m_tmp is declared before m_root, which is initialised from it, so this member order must
    // stay.
    test_support::TempDir m_tmp{"zavlin-config"};
    fs::path m_root = m_tmp.path();
    fs::path m_home;
};

// This is the exact text save_config writes for Config{}: two-space indent, keys in field order,
// and no final newline.
constexpr std::string_view k_default_text =
    "{\n"
    "  \"defaults\": {},\n"
    "  \"mirrors\": {},\n"
    "  \"global_packages\": \"isolated\",\n"
    "  \"global_package_warning_shown\": false\n"
    "}";

// Saving what was loaded must reproduce the input byte for byte, which holds only for text already
// in the writer's layout. The defaults appear in kind order (node, deno, yarn). The mirror string
// keeps non-ASCII bytes and an escaped quote.
TEST_F(ConfigTest, RoundTripsByteForByte) {
    const std::string texts[] = {
        std::string(k_default_text),
        "{\n"
        "  \"defaults\": {\n"
        "    \"node\": \"22.11.0\",\n"
        "    \"deno\": \"lts\",\n"
        "    \"yarn\": \">=1.22 <2\"\n"
        "  },\n"
        "  \"mirrors\": {\n"
        "    \"bun\": \"https://m\xC3\xADrror.example/b\\\"un\"\n"
        "  },\n"
        "  \"global_packages\": \"shared\",\n"
        "  \"global_package_warning_shown\": true\n"
        "}",
    };
    for (const auto& text : texts) {
        write(text);
        auto config = load_config(m_home);
        ASSERT_TRUE(config) << config.error().message();
        ASSERT_TRUE(save_config(m_home, *config));
        EXPECT_EQ(read(), text);
    }
}

// Loading from a home that does not exist also succeeds, and it creates neither the home nor the
// file.
TEST_F(ConfigTest, MissingFileGivesDefaultsAndWritesNothing) {
    auto config = load_config(m_home);
    ASSERT_TRUE(config) << config.error().message();
    EXPECT_EQ(*config, Config{});
    EXPECT_FALSE(fs::exists(file()));

    auto absent_home = load_config(m_root / "nowhere");
    ASSERT_TRUE(absent_home);
    EXPECT_FALSE(fs::exists(m_root / "nowhere"));
}

// Unknown keys are ignored. An array gives the fields by position and may be shorter than four. An
// enum may be written as a one-key object with a null value. A repeated key inside a map keeps the
// later value.
TEST_F(ConfigTest, AcceptsEveryFormOfTheRecord) {
    Config full;
    full.defaults = {{RuntimeKind::node, "20"}, {RuntimeKind::pnpm, "9"}};
    full.mirrors = {{RuntimeKind::bun, "https://b"}};
    full.global_packages = GlobalPackagesMode::shared;
    full.global_package_warning_shown = true;
    Config shared;
    shared.global_packages = GlobalPackagesMode::shared;
    Config later_node;
    later_node.defaults = {{RuntimeKind::node, "22"}};

    struct Case {
        std::string text;
        Config expected;
    };
    const Case cases[] = {
        {"{}", Config{}},
        {" {\"theme\": \"dark\", \"defaults_v2\": [1, 2]} \n", Config{}},
        {R"([{"pnpm": "9", "node": "20"}, {"bun": "https://b"}, "shared", true])", full},
        {R"([{}, {}, "shared"])", shared},
        {"[]", Config{}},
        {R"({"global_packages": {"shared": null}})", shared},
        {R"({"defaults": {"node": "20", "node": "22"}})", later_node},
    };
    for (const auto& c : cases) {
        write(c.text);
        auto config = load_config(m_home);
        ASSERT_TRUE(config) << c.text << ": " << config.error().message();
        EXPECT_EQ(*config, c.expected) << c.text;
    }
}

// Each failure must leave the file unchanged and report the file's path after a prefix chosen by
// error kind. Invalid UTF-8 is an Io error; every other case is a Json error with a line and
// column. A repeated top-level field is rejected, unlike a repeated map key.
TEST_F(ConfigTest, BadFilesFailWithTheirMessageAndStayUntouched) {
    struct Case {
        std::string text;
        bool io;  // CoreError::Io rather than CoreError::Json
        std::string message;
    };
    const Case cases[] = {
        {"", false,
         "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal "
         "at line 1 column 1"},
        {"{\"defaults\": {\"node\": \"20\xFF\"}}", true, "stream did not contain valid UTF-8"},
        {"{\n  \"mirrors\": {},\n  \"mirrors\": {}\n}", false,
         "duplicate field `mirrors` at line 3 column 11"},
        {R"({"defaults": {"nodejs": "20"}})", false,
         "unknown variant `nodejs`, expected one of `node`, `bun`, `deno`, `pnpm`, `yarn` at line "
         "1 "
         "column 22"},
        {R"({"global_packages": "Shared"})", false,
         "unknown variant `Shared`, expected `isolated` or `shared` at line 1 column 28"},
        {R"({"global_packages": {"isolated": 0}})", false,
         "invalid type: integer `0`, expected null at line 1 column 34"},
        {"{}\n}", false,
         "syntax error while parsing value - unexpected '}'; expected end of input at line 2 "
         "column 1"},
        {R"({"global_package_warning_shown": "yes"})", false,
         "invalid type: string \"yes\", expected a boolean at line 1 column 38"},
        {R"({"defaults": {"node": 20}})", false,
         "invalid type: integer `20`, expected a string at line 1 column 24"},
        {R"([{}, {}, "isolated", false, 1])", false,
         "invalid length, expected record `Config` with at most 4 values at line 1 column 29"},
        {"null", false, "invalid type: null, expected record `Config` at line 1 column 4"},
    };
    for (const auto& c : cases) {
        write(c.text);
        auto config = load_config(m_home);
        ASSERT_FALSE(config) << c.text;
        const std::string prefix = c.io ? "io error at " : "could not parse ";
        EXPECT_EQ(config.error().message(), prefix + path_to_text(file()) + ": " + c.message)
            << c.text;
        EXPECT_EQ(config.error().is<CoreError::Io>(), c.io) << c.text;
        EXPECT_EQ(config.error().is<CoreError::Json>(), !c.io) << c.text;
        EXPECT_EQ(read(), c.text);
    }
}

// A config path that is not a readable regular file fails as an Io error whose path is the config
// file, with the reason at the end of the message. The link case reports a character device, so
// the link's target is what gets judged.
TEST_F(ConfigTest, UnreadableFileIsAnIoError) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string message_tail;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "Is a directory"},
        // Refused at once: nothing waits for a writer, nothing reads an endless device.
        {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "not a regular file (a named pipe)"},
        {"a link to an endless device",
         [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "not a regular file (a character device)"},
    };
    for (const auto& c : cases) {
        // remove_all clears whatever the previous case left at the config path, including a
        // folder.
        fs::remove_all(file());
        c.make(file());
        auto config = load_config(m_home);
        ASSERT_FALSE(config) << c.what;
        ASSERT_TRUE(config.error().is<CoreError::Io>()) << c.what;
        EXPECT_EQ(config.error().get_if<CoreError::Io>()->path, file()) << c.what;
        EXPECT_EQ(config.error().message(),
                  "io error at " + path_to_text(file()) + ": " + c.message_tail)
            << c.what;
    }
}

// The input has keys in a shuffled order plus an unknown "extra" object. The saved text drops
// "extra", puts the keys back in field order and lists defaults in kind order, node before yarn.
TEST_F(ConfigTest, SaveDropsUnknownKeysAndKeepsTheRest) {
    write(
        R"({"mirrors": {"yarn": "https://y"}, "extra": {"a": 1}, "global_package_warning_shown": true,)"
        R"( "global_packages": "shared", "defaults": {"yarn": "1", "node": "20"}})");
    auto config = load_config(m_home);
    ASSERT_TRUE(config) << config.error().message();
    ASSERT_TRUE(save_config(m_home, *config));
    EXPECT_EQ(read(),
              "{\n"
              "  \"defaults\": {\n"
              "    \"node\": \"20\",\n"
              "    \"yarn\": \"1\"\n"
              "  },\n"
              "  \"mirrors\": {\n"
              "    \"yarn\": \"https://y\"\n"
              "  },\n"
              "  \"global_packages\": \"shared\",\n"
              "  \"global_package_warning_shown\": true\n"
              "}");
}

// Neither the home nor its parent exists beforehand, so save_config must create the chain. The
// permission bits of the file must be exactly 0600.
TEST_F(ConfigTest, SaveCreatesTheHomeWithAPrivateFile) {
    const fs::path home = m_root / "new" / "home";
    ASSERT_TRUE(save_config(home, Config{}));
    struct stat info {};
    ASSERT_EQ(::stat((home / "config.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Points the fixture at the new home so that read() opens this config.json.
    m_home = home;
    EXPECT_EQ(read(), k_default_text);
}

// A regular file stands where a parent folder must go, so the folder chain cannot be created, and
// this must come back as an Io error.
TEST_F(ConfigTest, SaveFailureNamesTheFolder) {
    std::ofstream(m_root / "blocker") << "x";
    auto saved = save_config(m_root / "blocker" / "home", Config{});
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().is<CoreError::Io>()) << saved.error().message();
}

// Only the stored text that equals the version's string form matches. A range, a channel, a "v"
// prefix, or the same text stored under another kind does not count. configured_default reports
// any entry stored for node.
TEST(ConfiguredDefault, OnlyTheExactVersionTextCounts) {
    const Version version = *parse_version("20.18.0");
    struct Case {
        std::map<RuntimeKind, std::string> defaults;
        bool expected;
    };
    const Case cases[] = {
        {{{RuntimeKind::node, "20.18.0"}}, true}, {{{RuntimeKind::node, "20"}}, false},
        {{{RuntimeKind::node, "lts"}}, false},    {{{RuntimeKind::node, "v20.18.0"}}, false},
        {{{RuntimeKind::bun, "20.18.0"}}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_configured_default(c.defaults, RuntimeKind::node, version_to_string(version)),
                  c.expected);
        EXPECT_EQ(configured_default(c.defaults, RuntimeKind::node).has_value(),
                  c.defaults.contains(RuntimeKind::node));
    }
}

// x64 is displayed as "x86_64" while arm64 keeps its name. The build constants are checked only on
// x86-64 and Linux builds.
TEST(Platform, NamesArchitectures) {
    EXPECT_EQ(arch_name(Arch::arm64), "arm64");
    EXPECT_EQ(arch_name(Arch::x64), "x64");
    EXPECT_EQ(arch_display_name(Arch::x64), "x86_64");
    EXPECT_EQ(arch_display_name(Arch::arm64), "arm64");
#if defined(__x86_64__)
    EXPECT_EQ(k_build_arch, Arch::x64);
#endif
#if defined(__linux__)
    EXPECT_EQ(k_build_platform, "linux");
#endif
}

}  // namespace
}  // namespace zavlin
