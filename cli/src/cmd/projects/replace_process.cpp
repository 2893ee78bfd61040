#include "cmd/projects/replace_process.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "ui/quoting.hpp"
#include "util/io_error.hpp"
#include "util/path_text.hpp"

namespace zavlin {

CliError replace_process(const std::filesystem::path& program, std::span<const std::string> args) {
    const auto failure = [&](const std::string& why) {
        return CliError(fmt::format("could not execute {}: {}", display_path(program), why));
    };

    // The vector the program receives; a NUL byte would silently cut a word short.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back(path_to_text(program));
    words.insert(words.end(), args.begin(), args.end());
    if (program.native().find('\0') != std::string::npos)
        return failure("nul byte found in provided data");
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        if (word.find('\0') != std::string::npos) return failure("nul byte found in provided data");
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // Whatever this process buffered belongs before the program's own output; the program starts
    // with the signal dispositions a freshly started one would have for a closed pipe.
    std::fflush(nullptr);
    std::signal(SIGPIPE, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    return failure(IoError::from_errno(errno).message());
}

}  // namespace zavlin
