#include "commands/bodies/error_log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>

#include "util/file_descriptor.hpp"
#include "util/file_lock.hpp"
#include "util/utf8.hpp"

namespace zavlin::gui {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`; 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text) {
    for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
        if (is_valid_utf8(text.substr(0, length))) return length;
    }
    return 0;
}

// The note of a wait for `lock_file`.
void say_waiting(const std::filesystem::path& lock_file) {
    print_escaped(
        fmt::format("waiting for another zavlin process, which holds {}\n", lock_file.native()));
}

}  // namespace

void report_lock_waits() {
    set_lock_wait_notice(say_waiting);
}

std::string error_log_line(TimePoint time, std::string_view message,
                           const std::optional<std::string>& source) {
    const std::string stamp = format_rfc3339_utc(time).value_or("");
    const std::string suffix = source ? fmt::format(" (at {})", *source) : std::string();
    return fmt::format("[{}] {}{}\n", stamp, message, suffix);
}

std::string escape_for_terminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) {
            out += fmt::format("\\x{:02x}", lead);
            text.remove_prefix(1);
            continue;
        }
        if (length == 1) {
            const bool control = (lead < 0x20 && lead != '\n' && lead != '\t') || lead == 0x7F;
            out += control ? fmt::format("\\x{:02x}", lead) : std::string(1, text.front());
        } else if (lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, which some terminals obey.
            out += fmt::format("\\u{{{:02x}}}", static_cast<unsigned char>(text[1]));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

void print_escaped(std::string_view text) {
    const std::string shown = "zavlin-gui: " + escape_for_terminal(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

void append_error_log(const std::filesystem::path& home, std::string_view line) {
    const std::filesystem::path path = home / k_error_log_name;
    // Never through a link in its place, which may lead to anyone's file.
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return;
    // One write, so that lines of several processes never mix within a line.
    [[maybe_unused]] const ssize_t written = ::write(fd.get(), line.data(), line.size());
}

}  // namespace zavlin::gui
