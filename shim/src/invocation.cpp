#include "invocation.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lexical_path.hpp"
#include "util/utf8.hpp"

namespace zavlin::shim {

bool debug_flag() {
    const char* value = std::getenv("ZAVLIN_DEBUG");
    return value && *value && std::string_view(value) != "0";
}

std::optional<std::string> tool_name_from(std::string_view program_path) {
    const auto name = file_name(program_path);
    if (!name) return std::nullopt;
    std::string text = utf8_lossy(*name);
    if (text == "zavlin-shim") return std::nullopt;
    return text;
}

std::string absolute_executable_path(std::string_view exe, std::optional<std::string_view> cwd) {
    // A relative path ("./node", "bin/node") names a file below the folder the program was
    // started in, which is still the working directory: the launcher never changes it.
    if (exe.empty() || exe.front() == '/' || !cwd) return std::string(exe);
    return join_path(*cwd, exe);
}

std::optional<std::string> find_home(const std::optional<std::string>& exe) {
    if (const char* home = std::getenv("ZAVLIN_HOME"); home && *home) return std::string(home);
    if (!exe) return std::nullopt;
    // <home>/bin/node -> <home>. ".." components stay, so the system resolves them.
    const LexicalPath parsed = parse_lexical_path(*exe);
    if (parsed.components.size() < 2) return std::nullopt;
    return lexical_prefix(parsed, parsed.components.size() - 2);
}

std::optional<std::string> system_working_directory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) {
            buffer.resize(std::char_traits<char>::length(buffer.data()));
            // Linux marks a folder that is no longer reachable with a leading "(unreachable)".
            if (buffer.empty() || buffer.front() != '/') return std::nullopt;
            return buffer;
        }
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace zavlin::shim
