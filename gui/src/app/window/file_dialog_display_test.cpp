// The native folder chooser opens where the page asks it to, "~" meaning the home folder as it
// does in the scan field.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/toolkit/owners.hpp"
#include "app/window/file_dialog.hpp"
#include "testing/main_loop.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using zavlin::test_support::iterate_until;
using zavlin::test_support::wait_for_file_chooser;

// The folder the chooser shows, once it has settled on `expected` (or the time ran out).
std::string shown_folder(GtkFileChooser* chooser, const fs::path& expected) {
    std::string folder;
    iterate_until([&] {
        const GCharPtr current(gtk_file_chooser_get_current_folder(chooser));
        folder = current ? current.get() : "";
        return folder == expected.string();
    });
    return folder;
}

TEST(FileDialog, OpensInTheFolderAskedForWithTildeAsTheHomeFolder) {
    const fs::path home = g_get_home_dir();
    fs::create_directories(home / "code");
    struct Case {
        std::string asked;
        fs::path opened;
    };
    const Case cases[] = {
        {"~/code", home / "code"},
        {"~", home},
        {(home / "code").string(), home / "code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        bool answered = false;
        nlohmann::json chosen = "unanswered";
        open_file_dialog(
            nullptr,
            {.directory = true, .multiple = false, .title = std::nullopt, .default_path = c.asked},
            [&](nlohmann::json paths) {
                chosen = std::move(paths);
                answered = true;
            });
        GtkFileChooserDialog* chooser = wait_for_file_chooser();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(shown_folder(GTK_FILE_CHOOSER(chooser), c.opened), c.opened.string());
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(iterate_until([&] { return answered; }));
        EXPECT_EQ(chosen, nullptr);
    }
}

}  // namespace
}  // namespace zavlin::gui
