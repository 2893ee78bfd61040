#include "view/doctor_report.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/home.hpp"
#include "model/json_document.hpp"
#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "login_shell/rc_file.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"
#include "workflow/launcher_install.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {
namespace {
namespace fs = std::filesystem;

// A home folder set up the way setup leaves it, with one node installed and one project
// registered, inside a temporary folder that the environment points at.
class DoctorReportTest : public ::testing::Test {
protected:
    test_support::TempDir m_root{"zavlin-doctor"};
    fs::path m_user = m_root / "user";
    fs::path m_home = m_root / "zv";
    fs::path m_bin = m_home / "bin";
    fs::path m_project = m_root / "project";
    ScopedEnv m_env_home{"HOME", m_user.c_str()};
    ScopedEnv m_env_zavlin{"ZAVLIN_HOME", m_home.c_str()};
    ScopedEnv m_env_shell{"SHELL", "/bin/bash"};
    ScopedEnv m_env_path{"PATH", m_bin.c_str()};

    void SetUp() override {
        test_support::write_text(m_root / "dist/zavlin-shim", "launcher");
        test_support::write_text(m_root / "dist/zavlin", "program");
        ASSERT_TRUE(
            install_launcher_files(m_home, m_root / "dist/zavlin-shim", m_root / "dist/zavlin"));
        ASSERT_TRUE(write_rc_block(Shell::bash, m_user, m_home));
        test_support::write_text(version_dir(m_home, RuntimeKind::node, "20.11.1") / "bin/node",
                                 "");
        fs::create_directories(m_project);
        ProjectRegistry registry;
        ProjectRecord project;
        project.path = m_project;
        project.name = "project";
        registry.projects.push_back(project);
        ASSERT_TRUE(save_registry(m_home, registry));
        auto context = open_core_context();
        ASSERT_TRUE(context);
        ASSERT_TRUE(rebuild_shim_db(*context));
    }

    Result<DoctorReport> report() {
        auto context = open_core_context();
        EXPECT_TRUE(context) << context.error().message();
        auto status = compute_setup_status(m_home);
        EXPECT_TRUE(status);
        return build_doctor_report(*context, *status);
    }
};

TEST_F(DoctorReportTest, HealthyHomePassesEveryCheck) {
    auto built = report();
    ASSERT_TRUE(built) << built.error().message();
    const std::vector<std::pair<std::string_view, std::string>> expected = {
        {"home", m_home.native()},
        {"shims", fmt::format("{} shims in {}", sorted_managed_commands().size(), m_bin.native())},
        {"shell", (m_user / ".bash_profile").native()},
        {"path", ""},
        {"shadow", ""},
        {"shim-db", ""},  // generation depends on the clock; checked below
        {"cache", ""},
        {"runtimes", "1 installed"},
        {"projects", "1 registered"},
    };
    ASSERT_EQ(built->checks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Check& check = built->checks[i];
        EXPECT_EQ(check.id, expected[i].first);
        EXPECT_TRUE(check.ok) << check.id << ": " << check.detail;
        EXPECT_FALSE(check.fix.has_value()) << check.id;
        if (check.id != "shim-db") {
            EXPECT_EQ(check.detail, expected[i].second) << check.id;
        }
    }
    EXPECT_EQ(built->checks[5].detail.rfind("2 entries, generation ", 0), 0u)
        << built->checks[5].detail;
    EXPECT_EQ(built->problems, 0u);
    auto json = encode_json_document(*built, "report");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->find("\"fix\""), std::string::npos);
    EXPECT_NE(json->find("\"problems\": 0"), std::string::npos);
}

TEST_F(DoctorReportTest, EachBreakageFailsItsOwnCheck) {
    const fs::path other = m_root / "other";
    const fs::path db = shim_db_path(m_home);
    struct Case {
        std::string_view id;
        std::function<void()> breakage;
        std::string detail;
        std::optional<std::string_view> fix;
    };
    const Case cases[] = {
        {"shims", [&] { fs::remove(m_bin / "npx"); },
         "nothing resolves through zavlin until they are", "zavlin setup"},
        {"shell", [&] { test_support::write_text(m_user / ".bash_profile", "export A=1\n"); },
         (m_user / ".bash_profile").native() + " has no zavlin block", "zavlin setup"},
        {"path", [&] { ::setenv("PATH", "/nonexistent", 1); },
         "open a new terminal; a GUI app never sees your shell's PATH", std::nullopt},
        {"shadow",
         [&] {
             test_support::write_text(other / "node", "");
             ::setenv("PATH", (other.native() + ":" + m_bin.native()).c_str(), 1);
         },
         (other / "node").native() + " would win instead", std::nullopt},
        {"shim-db",
         [&] {
             std::string bytes = test_support::read_text(db);
             bytes[4] = 1;  // the format of an earlier build
             test_support::write_text(db, bytes);
         },
         "shim.db is corrupt: format version 1, expected 2. Run `zv rehash` to rebuild it.",
         "zv rehash"},
        {"shim-db", [&] { fs::remove(db); },
         "io error at " + db.native() + ": No such file or directory", "zv rehash"},
        {"cache", [&] { test_support::write_text(shim_stale_path(m_home), "node"); },
         "a shim took the slow path", "zv rehash"},
        {"runtimes",
         [&] { fs::remove_all(version_dir(m_home, RuntimeKind::node, "20.11.1") / "bin"); },
         "broken: node@20.11.1", std::nullopt},
        {"projects", [&] { fs::remove_all(m_project); }, "1 no longer exist", "zv rehash"},
    };
    for (const auto& c : cases) {
        SetUp();
        ::setenv("PATH", m_bin.c_str(), 1);
        c.breakage();
        auto built = report();
        ASSERT_TRUE(built) << c.id << ": " << built.error().message();
        EXPECT_EQ(built->problems, 1u) << c.id;
        for (const Check& check : built->checks) {
            if (check.id != c.id) {
                EXPECT_TRUE(check.ok) << c.id << " broke " << check.id << ": " << check.detail;
                continue;
            }
            EXPECT_FALSE(check.ok) << c.id;
            EXPECT_EQ(check.detail, c.detail) << c.id;
            EXPECT_EQ(check.fix, c.fix) << c.id;
        }
        fs::remove_all(m_home);
        fs::remove_all(m_user);
        fs::remove_all(other);
    }
}

TEST_F(DoctorReportTest, MissingHomeFailsTheFirstCheckWithItsPath) {
    fs::remove_all(m_home);
    auto built = report();
    ASSERT_TRUE(built) << built.error().message();
    EXPECT_EQ(built->checks[0].id, "home");
    EXPECT_FALSE(built->checks[0].ok);
    EXPECT_EQ(built->checks[0].detail, m_home.native());
    EXPECT_FALSE(built->checks[0].fix.has_value());
}

TEST_F(DoctorReportTest, AnUnreadableRegistryEndsTheReport) {
    test_support::write_text(registry_path(m_home), "{ not json");
    auto built = report();
    ASSERT_FALSE(built);
    EXPECT_TRUE(built.error().is<CoreError::Json>()) << built.error().message();
}

TEST_F(DoctorReportTest, NodeAheadOfTheShimsFollowsPathOrder) {
    const fs::path first = m_root / "first";
    const fs::path dir_only = m_root / "dir-only";
    test_support::write_text(first / "node", "");
    fs::create_directories(dir_only / "node");
    fs::create_symlink(first / "node", m_root / "linked-node");
    fs::create_directories(m_root / "linked");
    fs::create_symlink(first / "node", m_root / "linked" / "node");
    const std::string bin = m_bin.native();
    struct Case {
        std::optional<std::string> path;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {first.native() + ":" + bin, first / "node"},
        {bin + ":" + first.native(), std::nullopt},
        {bin + "/:" + first.native(), std::nullopt},
        {dir_only.native() + ":" + bin, std::nullopt},
        {(m_root / "linked").native(), m_root / "linked" / "node"},
        {"/nonexistent", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found =
            node_ahead_of(m_bin, c.path ? std::optional<std::string_view>(*c.path) : std::nullopt);
        EXPECT_EQ(found, c.found) << c.path.value_or("(unset)");
    }
}

TEST(CheckJson, FixAppearsOnlyWhenThereIsOne) {
    DoctorReport report;
    push_check(report.checks, "home", true, "zavlin home exists", "/z", std::nullopt);
    push_check(report.checks, "cache", false, "shim.db is up to date", "a shim took the slow path",
               "zv rehash");
    report.problems = 1;
    auto json = encode_json_document(report, "report");
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, R"({
  "checks": [
    {
      "id": "home",
      "ok": true,
      "label": "zavlin home exists",
      "detail": "/z"
    },
    {
      "id": "cache",
      "ok": false,
      "label": "shim.db is up to date",
      "detail": "a shim took the slow path",
      "fix": "zv rehash"
    }
  ],
  "problems": 1
})");
}

}  // namespace
}  // namespace zavlin
