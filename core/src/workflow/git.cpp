#include "workflow/git.hpp"

#include <string_view>
#include <system_error>

#include "util/process.hpp"
#include "util/text.hpp"
#include "util/url_userinfo.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

std::optional<std::string> non_empty(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

// Lines end at "\n", with a "\r" before it dropped; no empty line follows a final "\n".
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// Fills date, author and subject from "%cd%n%an%n%s"; the subject keeps any further lines, joined
// with single spaces.
void read_last_commit(const std::filesystem::path& dir, GitInfo& info) {
    const auto log = run_git(dir, {"log", "-1", "--format=%cd%n%an%n%s", "--date=short-local"});
    if (!log) return;
    const auto lines = split_lines(*log);
    if (lines.size() > 0) info.last_commit_date = non_empty(lines[0]);
    if (lines.size() > 1) info.last_commit_author = non_empty(lines[1]);
    if (lines.size() > 2) {
        std::string subject(lines[2]);
        for (std::size_t i = 3; i < lines.size(); ++i) {
            subject += ' ';
            subject += lines[i];
        }
        info.last_commit_subject = std::move(subject);
    }
}

}  // namespace

std::optional<std::string> run_git(const std::filesystem::path& dir,
                                   const std::vector<std::string>& args) {
    std::vector<std::string> argv{"git", "-C", dir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // UTC so that the dates git prints in local time are UTC dates.
    const auto ran = run_process(argv, {{"TZ", "UTC"}});
    if (!ran || !ran->succeeded()) return std::nullopt;
    return non_empty(trim(utf8_lossy(ran->out)));
}

std::optional<GitInfo> read_git_info(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir / ".git", ec)) return std::nullopt;

    // Three independent reads: a failure of one leaves the others' fields filled.
    GitInfo info;
    // A remote address may carry a credential ("https://user:token@host/..."); it is dropped.
    if (auto remote = run_git(dir, {"remote", "get-url", "origin"}))
        info.remote = without_url_userinfo(*remote);
    info.branch = run_git(dir, {"rev-parse", "--abbrev-ref", "HEAD"});
    read_last_commit(dir, info);
    return info;
}

}  // namespace zavlin
