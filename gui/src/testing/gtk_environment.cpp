// The display tests that run GTK in their own process get a home of their own before GTK or
// GLib read any of it, and GTK is started once for the whole run.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>

#include "testing/temp_dir.hpp"

namespace zavlin::test_support {
namespace {

class GtkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = std::make_unique<TempDir>("zavlin-gui-gtk");
        const auto home = m_home->path();
        std::filesystem::create_directories(home / "run");
        std::filesystem::create_directories(home / ".cache");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("ZAVLIN_HOME", (home / ".zavlin").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        ::unsetenv("ZAVLIN_GUI_AUTOMATION");
        // The software renderer's shader cache would outlive the home folder at the end.
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under xvfb-run";
    }
    void TearDown() override { m_home.reset(); }

private:
    std::unique_ptr<TempDir> m_home;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

}  // namespace
}  // namespace zavlin::test_support
