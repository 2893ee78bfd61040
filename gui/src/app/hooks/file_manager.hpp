#pragma once
// Showing a file or folder in the user's file manager, without opening or running it.

#include <filesystem>
#include <optional>
#include <string>

namespace zavlin::gui {

// Asks the file manager over the session bus (org.freedesktop.FileManager1.ShowItems with the
// path's file:// URI) to show `path`; when there is no bus, or no file manager on it and none the
// bus can start, opens the folder that holds `path` with xdg-open at once instead. `path` must be
// absolute. The bus call finishes later on the main loop and falls back to xdg-open if it fails
// (reported on standard error only); the xdg-open child is reaped there. The reason when neither
// the file manager nor the fallback can be started now; main thread only.
std::optional<std::string> reveal_in_file_manager(const std::filesystem::path& path);

}  // namespace zavlin::gui
