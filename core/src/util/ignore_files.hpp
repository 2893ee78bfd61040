#pragma once
// The ignore files in force in a folder during a walk: `.ignore` files anywhere, and inside a git
// repository (a folder holding `.git`) its `.gitignore` files, its `info/exclude` and the user's
// global excludes file.
//
// Precedence, lowest first, the last matching rule deciding: the files of the folders above the
// nearest repository root (`.ignore` only), then the global excludes file, then `info/exclude`,
// then per folder from the repository root down: `.gitignore`, then `.ignore`. A repository
// nested in another starts afresh: the outer repository's git rules stop at its root, `.ignore`
// files above it still count.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/ignore_rules.hpp"

namespace zavlin {

// Which ignore files a walk honours.
struct IgnoreSettings {
    bool dot_ignore = true;   // `.ignore` files, inside repositories and out
    bool git_ignore = false;  // git's rules inside repositories, and the ignore files of the
                              // folders above each walk root
    // The user's global excludes file; none = ask git (`git_global_excludes_file`), once.
    std::optional<std::filesystem::path> global_excludes_file;
};

// What one walk shares between its folders: the settings and the global excludes.
class IgnoreContext {
public:
    explicit IgnoreContext(IgnoreSettings settings) : m_settings(std::move(settings)) {}

    const IgnoreSettings& settings() const { return m_settings; }

    // The rules of the global excludes file, read on first use (safe from any thread); null when
    // there is no such file or it holds no rule.
    std::shared_ptr<const IgnoreRules> global_rules() const;

private:
    IgnoreSettings m_settings;
    mutable std::once_flag m_global_once;
    mutable std::shared_ptr<const IgnoreRules> m_global;
};

// Which ignore-related names a folder's listing holds.
struct FolderMarks {
    bool git = false;        // `.git` (a folder, or a file naming the git folder)
    bool gitignore = false;  // `.gitignore`
    bool ignore = false;     // `.ignore`
};

// The rule sets in force in one folder of a walk. Immutable, so folders share their parent's.
class IgnoreStack {
public:
    using Ptr = std::shared_ptr<const IgnoreStack>;

    // The stack in force at walk root `root` before its own files: with `git_ignore`, the files
    // of the folders above it; else empty.
    static Ptr above_root(const std::filesystem::path& root, const IgnoreContext& context);

    // The stack inside folder `dir`, whose path below the walk root is `rel` ("" for the root
    // itself), given its listing's `marks`; `parent` itself when the folder adds nothing.
    static Ptr enter(const Ptr& parent, std::string_view dir, std::string_view rel,
                     FolderMarks marks, const IgnoreContext& context);

    // Whether the entry at `rel` (below the walk root, "/"-separated) is ignored. Folders above
    // it are not looked at: a walk never enters an ignored folder.
    bool ignored(std::string_view rel, bool is_dir) const;

    bool empty() const { return m_layers.empty(); }

private:
    struct Layer {
        std::shared_ptr<const IgnoreRules> rules;
        std::string lead;       // prefixed to the path below the walk root (files above it)
        std::size_t strip = 0;  // bytes of the walk-relative path above the rules' folder
        bool git = false;       // a git rule set, dropped at a nested repository
    };
    void add(std::shared_ptr<const IgnoreRules> rules, std::string lead, std::size_t strip,
             bool git);
    void start_repository(const std::filesystem::path& root, const std::string& lead,
                          std::size_t strip, const IgnoreContext& context);

    std::vector<Layer> m_layers;
    bool m_in_repository = false;
};

// The user's global git excludes file: `core.excludesFile` of git's global configuration (asked
// of `git config`), else $XDG_CONFIG_HOME/git/ignore, else $HOME/.config/git/ignore; none when
// neither variable is set. The file need not exist.
std::optional<std::filesystem::path> git_global_excludes_file();

// The `info/exclude` file of the repository whose working tree starts at `repo_root`: below
// `.git` when that is a folder, or below the git folder a `.git` file names (its common folder
// for a linked worktree). None when `.git` is neither.
std::optional<std::filesystem::path> git_exclude_file(const std::filesystem::path& repo_root);

// The rules of the ignore file `file`; null when it is missing, unreadable, not a regular file,
// a symbolic link while `follow_links` is false, or holds no rule.
std::shared_ptr<const IgnoreRules> read_ignore_file(const std::filesystem::path& file,
                                                    bool follow_links);

}  // namespace zavlin
