/*
 * Keeps the tray picture on disk. write makes a mode-0700 folder with a unique name under the user
 * runtime folder and writes the image there. The object keeps its own copy of the image, so
 * restore can write the file again after remove. remove and restore hold the same mutex, and the
 * destructor removes the folder.
 */
#include "app/tray/tray_icon_files.hpp"

#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <fstream>

namespace zavlin::gui {
namespace fs = std::filesystem;

Expected<std::shared_ptr<TrayIconFiles>, std::string> TrayIconFiles::write(
    std::span<const unsigned char> image, std::string_view icon_name) {
    // g_mkdtemp_full replaces "XXXXXX" in place, so the path is built as a mutable std::string and
    // passed through data().
    std::string folder = (fs::path(g_get_user_runtime_dir()) / "zavlin-gui-XXXXXX").string();
    if (g_mkdtemp_full(folder.data(), 0700) == nullptr)
        return fmt::format("cannot make a folder for the tray icon: {}", g_strerror(errno));
    std::shared_ptr<TrayIconFiles> files(
        new TrayIconFiles(fs::path(folder), fmt::format("{}.svg", icon_name), image));
    // On failure, `files` goes out of scope here and its destructor removes the new folder.
    if (!files->write_file()) return fmt::format("cannot write the tray icon into {}", folder);
    return files;
}

TrayIconFiles::~TrayIconFiles() {
    remove();
}

void TrayIconFiles::remove() {
    const std::scoped_lock hold(m_mutex);
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

void TrayIconFiles::restore() {
    const std::scoped_lock hold(m_mutex);
    // g_mkdir fails when the folder still exists, so the file is rewritten only when remove
    // actually took it away.
    if (g_mkdir(m_folder.c_str(), 0700) == 0) write_file();
}

bool TrayIconFiles::write_file() const {
    std::ofstream out(m_folder / m_file_name, std::ios::binary);
    out.write(m_image.data(), static_cast<std::streamsize>(m_image.size()));
    // The flush result carries any failure of the open or the write.
    return static_cast<bool>(out.flush());
}

}  // namespace zavlin::gui
