#include "commands/bodies/error_log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "util/unshared_file.hpp"

namespace zavlin::gui {

std::string error_log_line(TimePoint time, std::string_view message,
                           const std::optional<std::string>& source) {
    const std::string stamp = format_rfc3339_utc(time).value_or("");
    const std::string suffix = source ? fmt::format(" (at {})", *source) : std::string();
    return fmt::format("[{}] {}{}\n", stamp, message, suffix);
}

void append_error_log(const std::filesystem::path& home, std::string_view line) {
    const std::filesystem::path path = home / k_error_log_name;
    // Never through a link in its place, which may lead to anyone's file, and never stalled by a
    // named pipe there.
    const FileDescriptor fd = open_unshared_file(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!fd.valid()) return;
    // One write, so that lines of several processes never mix within a line.
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), line.data(), line.size());
}

}  // namespace zavlin::gui
