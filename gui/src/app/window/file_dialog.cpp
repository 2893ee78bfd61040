/*
 * Shows a GTK native file chooser without blocking and hands its answer to a callback as JSON.
 * open_file_dialog builds a heap DialogRun that owns the chooser, the multiple flag and the
 * callback. It sets the start location from default_path and connects "response" with the run as
 * data. on_response takes ownership of the run and turns accepted filenames into JSON text paths.
 * It then drops the chooser and calls the callback, logging anything the callback throws.
 */
#include "app/window/file_dialog.hpp"

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/toolkit/owners.hpp"
#include "app/toolkit/signal_connection.hpp"
#include "console/stderr_writer.hpp"
#include "util/path_text.hpp"
#include "util/user_home.hpp"

namespace zavlin::gui {
namespace {

// One shown chooser, until it answers.
struct DialogRun {
    GObjectPtr<GtkFileChooserNative> dialog;
    bool multiple = false;
    std::function<void(nlohmann::json)> done;
};

// Example: with files "/a" and "/b", single choice gives "/a" and multiple gives ["/a","/b"]. With
// no files, single choice gives null and multiple gives [].
nlohmann::json chosen_paths(GtkFileChooser* chooser, bool multiple) {
    const GTextListPtr files(gtk_file_chooser_get_filenames(chooser));
    nlohmann::json paths = nlohmann::json::array();
    for (GSList* it = files.get(); it != nullptr; it = it->next) {
        paths.push_back(path_to_text(std::filesystem::path(static_cast<const char*>(it->data))));
    }
    if (multiple) return paths;
    return paths.empty() ? nlohmann::json(nullptr) : paths.front();
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // The unique_ptr frees the run when this function returns, whatever the callback does.
    std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
    nlohmann::json chosen = response == GTK_RESPONSE_ACCEPT
                                ? chosen_paths(GTK_FILE_CHOOSER(dialog), run->multiple)
                                : nlohmann::json(nullptr);
    // The paths are read above before the chooser is released, because they come from it.
    run->dialog.reset();
    try {
        run->done(std::move(chosen));
    } catch (const std::exception& error) {
        print_escaped(std::string(error.what()) + "\n");
    }
}

}  // namespace

void open_file_dialog(GtkWindow* parent, const FolderDialogRequest& request,
                      std::function<void(nlohmann::json)> done) {
    const GtkFileChooserAction action =
        request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto* run = new DialogRun{
        GObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(
            request.title ? request.title->c_str() : nullptr, parent, action, nullptr, nullptr)),
        request.multiple, std::move(done)};
    GtkFileChooserNative* dialog = run->dialog.get();
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    if (request.default_path) {
        // "~" stands for the home folder, as in the scan field the path usually comes from. A
        // folder opens the chooser inside it; a file preselects that file.
        const std::filesystem::path start =
            expand_user_home(*request.default_path, g_get_home_dir());
        // Example: "~/code" with home /home/u becomes /home/u/code. If that folder exists the
        // chooser opens inside it; otherwise the path is treated as a file to preselect.
        if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR))
            gtk_file_chooser_set_current_folder(chooser, start.c_str());
        else
            gtk_file_chooser_set_filename(chooser, start.c_str());
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The run, and with it the chooser, goes when the chooser answers.
    connect_signal(dialog, "response", G_CALLBACK(on_response), run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace zavlin::gui
