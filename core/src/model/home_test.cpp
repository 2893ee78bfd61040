/*
 * Tests home resolution from the environment, the fixed places, skeleton creation and the
 * conversion of atomic write failures. ScopedEnv sets or removes HOME and ZAVLIN_HOME for one case
 * and restores them when it goes out of scope, so no case leaks its environment into the next one
 * or into other tests.
 */
#include "model/home.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

// Sets or unsets one environment variable and puts the old value back when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // The old value is captured before `set` replaces it; an absent variable is remembered as
        // nullopt.
        if (const char* old = ::getenv(name)) m_old = old;
        set(value);
    }
    // Restoring nullopt unsets the variable, so a variable absent before is absent again
    // afterwards.
    ~ScopedEnv() { set(m_old); }
    // Copies are forbidden so that the restore runs only once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // Only the pointer is stored, so `name` must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Home, ResolvesFromTheEnvironment) {
    using Env = std::optional<std::string>;
    struct Case {
        Env zavlin_home;
        Env home;
        std::optional<std::string> resolved;  // none: NoHomeDir
    };
    // Empty values count as unset. Relative paths, raw bytes and `..` segments are returned
    // unchanged. A trailing slash in HOME still gives /h/.zavlin, and when neither variable is
    // usable the result is NoHomeDir.
    const Case cases[] = {
        {"/z", "/h", "/z"},
        {"/z", std::nullopt, "/z"},
        {"", "/h", "/h/.zavlin"},
        {std::nullopt, "/h", "/h/.zavlin"},
        {std::nullopt, "/h/", "/h/.zavlin"},
        {"rel/zh", "/h", "rel/zh"},    // used unchanged, not made absolute
        {"/z/\xFF", "/h", "/z/\xFF"},  // raw bytes
        {"/z/../y/", "/h", "/z/../y/"},
        {std::nullopt, "", std::nullopt},
        {"", "", std::nullopt},
        {"", std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The two guards are destroyed in reverse order, so HOME is restored before ZAVLIN_HOME.
        const ScopedEnv zavlin_home("ZAVLIN_HOME", c.zavlin_home);
        const ScopedEnv home("HOME", c.home);
        const auto resolved = resolve_home();
        const std::string label =
            c.zavlin_home.value_or("(unset)") + " / " + c.home.value_or("(unset)");
        if (c.resolved) {
            ASSERT_TRUE(resolved) << label;
            EXPECT_EQ(resolved->native(), *c.resolved) << label;
        } else {
            ASSERT_FALSE(resolved) << label;
            EXPECT_EQ(resolved.error().message(),
                      "could not determine the home directory (is $HOME set?)");
        }
    }
}

TEST(Home, FixedPlaces) {
    const fs::path h = "/h";
    EXPECT_EQ(config_path(h), "/h/config.json");
    EXPECT_EQ(registry_path(h), "/h/projects.json");
    EXPECT_EQ(shim_db_path(h), "/h/shim.db");
    EXPECT_EQ(shim_stale_path(h), "/h/shim.stale");
    EXPECT_EQ(shims_dir(h), "/h/bin");
    EXPECT_EQ(libexec_dir(h), "/h/libexec");
    EXPECT_EQ(cli_binary_path(h), "/h/libexec/zavlin");
    EXPECT_EQ(runtimes_dir(h), "/h/runtimes");
    EXPECT_EQ(kind_dir(h, RuntimeKind::pnpm), "/h/runtimes/pnpm");
    EXPECT_EQ(version_dir(h, RuntimeKind::node, "22.11.0-rc.1+b7"),
              "/h/runtimes/node/22.11.0-rc.1+b7");
    EXPECT_EQ(security_dir(h), "/h/security");
    EXPECT_EQ(cache_dir(h), "/h/cache");
}

class HomeDirs : public ::testing::Test {
protected:
    test_support::TempDir m_tmp{"zavlin-home"};
    fs::path m_root = m_tmp.path();
};

TEST_F(HomeDirs, CreatesTheSkeletonAndAcceptsExistingFolders) {
    // The home is two levels below the temporary folder, so its parents must be created as well.
    const fs::path home = m_root / "deep" / "home";
    ASSERT_TRUE(ensure_home_dirs(home));
    // The second call proves that folders already there are accepted.
    ASSERT_TRUE(ensure_home_dirs(home));
    for (const char* name : {"bin", "runtimes", "security", "cache"})
        EXPECT_TRUE(fs::is_directory(home / name)) << name;
}

TEST_F(HomeDirs, StopsAtAFolderThatIsAFile) {
    const fs::path home = m_root / "home";
    fs::create_directory(home);
    // A file named runtimes blocks the third folder of the skeleton.
    std::ofstream(home / "runtimes") << "not a folder";
    const auto result = ensure_home_dirs(home);
    ASSERT_FALSE(result);
    const auto* io = result.error().get_if<CoreError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, home / "runtimes");
    EXPECT_EQ(
        result.error().message().rfind("io error at " + (home / "runtimes").native() + ": ", 0),
        0u);
    // bin comes before runtimes, so it was created; security and cache come after the failure and
    // are never attempted.
    EXPECT_TRUE(fs::is_directory(home / "bin"));
    EXPECT_TRUE(fs::is_regular_file(home / "runtimes"));
    EXPECT_FALSE(fs::exists(home / "security"));
    EXPECT_FALSE(fs::exists(home / "cache"));
}

TEST_F(HomeDirs, AtomicWriteFailureBecomesAnIoError) {
    std::ofstream(m_root / "plain") << "x";
    // The parent is a regular file, so the write fails, and the error names that parent rather
    // than the target.
    const auto failed = write_file_atomically_or_error(m_root / "plain" / "config.json", "{}");
    ASSERT_FALSE(failed);
    ASSERT_TRUE(failed.error().is<CoreError::Io>());
    EXPECT_EQ(failed.error().get_if<CoreError::Io>()->path, m_root / "plain");
    // In a real folder the same call succeeds and leaves a regular file behind.
    ASSERT_TRUE(write_file_atomically_or_error(config_path(m_root), "{}"));
    EXPECT_TRUE(fs::is_regular_file(config_path(m_root)));
}

}  // namespace
}  // namespace zavlin
