#pragma once
// What the page asks of the native file and folder chooser.

#include <optional>
#include <string>

namespace zavlin::gui {

struct FolderDialogRequest {
    bool directory = false;
    bool multiple = false;
    std::optional<std::string> title;
    std::optional<std::string> default_path;
};

}  // namespace zavlin::gui
