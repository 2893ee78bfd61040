#pragma once
// The tray icon's picture on disk: the indicator host reads it by name from a folder, so the app
// keeps it in a private folder of the user's runtime folder ($XDG_RUNTIME_DIR) while it runs.

#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace zavlin::gui {

class TrayIconFiles {
public:
    // Writes `image` as `<icon_name>.svg` into a new private folder. Fails with a message when
    // the folder or the file cannot be made.
    static Expected<std::shared_ptr<TrayIconFiles>, std::string> write(
        std::span<const unsigned char> image, std::string_view icon_name);
    // Removes the folder.
    ~TrayIconFiles();
    TrayIconFiles(const TrayIconFiles&) = delete;
    TrayIconFiles& operator=(const TrayIconFiles&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // Removes the folder now, as the app is about to be replaced by exec (which runs no
    // destructor), and puts it back when that failed. Any thread; failures are ignored.
    void remove();
    void restore();

private:
    TrayIconFiles(std::filesystem::path folder, std::string file_name,
                  std::span<const unsigned char> image)
        : m_folder(std::move(folder)),
          m_file_name(std::move(file_name)),
          m_image(image.begin(), image.end()) {}
    bool write_file() const;

    const std::filesystem::path m_folder;
    const std::string m_file_name;
    const std::string m_image;
    std::mutex m_mutex;
};

}  // namespace zavlin::gui
