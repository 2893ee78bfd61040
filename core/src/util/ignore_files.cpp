/*
 * Locates and reads the ignore files that git's rules and `.ignore` files put in force, and builds
 * IgnoreStack values from them. above_root stacks the files of the folders above a walk root.
 * enter adds a folder's own files on top of a copy of its parent's stack, or returns the parent's
 * stack when the folder adds nothing. ignored asks the layers from the newest down until one gives
 * a verdict. The global excludes file is resolved once per IgnoreContext through `git config`,
 * falling back to environment variables, and a repository's `info/exclude` is found through
 * `.git`, whether that is a folder or a gitdir file.
 */
#include "util/ignore_files.hpp"

#include <cstdlib>
#include <system_error>

#include "util/process.hpp"
#include "util/read_file.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

// The text of a one-line file such as `.git` or `commondir`, without its line end.
std::optional<std::string> read_line_file(const fs::path& file) {
    // A failed or refused read gives nullopt, and the caller then treats the `.git` file or
    // `commondir` as absent.
    auto text = read_file(file, {.max_bytes = k_line_file_limit});
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    return text;
}

fs::path relative_to(const fs::path& base, const fs::path& path) {
    // Paths are only joined, never normalised: "../modules/sub" read below "/r/sub" becomes
    // "/r/sub/../modules/sub".
    return path.is_absolute() ? path : base / path;
}

const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so "XDG_CONFIG_HOME=" falls through to HOME.
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::shared_ptr<const IgnoreRules> read_ignore_file(const fs::path& file, bool follow_links) {
    const auto text =
        read_file(file, {.follow_links = follow_links, .max_bytes = k_document_limit});
    if (!text) return nullptr;
    auto rules = std::make_shared<IgnoreRules>(IgnoreRules::parse(*text));
    // A file that holds only comments or blank lines gives null, so `add` stacks no empty layer
    // for it.
    if (rules->empty()) return nullptr;
    return rules;
}

std::optional<fs::path> git_global_excludes_file() {
    // git itself reads its configuration: includes, quoting and "~/" are its business.
    // Not set (exit 1), no git at all, or a broken configuration all fall back to the default.
    const auto ran = run_process(
        {"git", "config", "--global", "--includes", "--type=path", "--get", "core.excludesFile"});
    // Only a successful run with non-empty output counts; git ends the printed path with a line
    // end, which is trimmed next.
    if (ran && ran->succeeded()) {
        std::string value = ran->out;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        if (!value.empty()) return fs::path(value);
    }
    if (const char* xdg = non_empty_env("XDG_CONFIG_HOME")) return fs::path(xdg) / "git" / "ignore";
    if (const char* home = non_empty_env("HOME"))
        return fs::path(home) / ".config" / "git" / "ignore";
    return std::nullopt;
}

std::optional<fs::path> git_exclude_file(const fs::path& repo_root) {
    const fs::path dot_git = repo_root / ".git";
    std::error_code ec;
    const auto status = fs::status(dot_git, ec);
    // fs::status follows links, so a `.git` that is a link to a folder counts as a folder.
    if (fs::is_directory(status)) return dot_git / "info" / "exclude";
    // A missing `.git`, or a status error, which leaves the status as not found, means no
    // repository exclude file.
    if (!fs::is_regular_file(status)) return std::nullopt;

    // A linked worktree or a submodule: ".git" is a file "gitdir: <folder>".
    const auto line = read_line_file(dot_git);
    constexpr std::string_view k_prefix = "gitdir: ";
    if (!line || !line->starts_with(k_prefix)) return std::nullopt;
    const fs::path git_dir = relative_to(repo_root, line->substr(k_prefix.size()));
    // A worktree's own folder names the shared one in "commondir"; the exclude file lives there.
    fs::path common = git_dir;
    // `commondir` is resolved against the git folder: a worktree folder
    // ".../main/.git/worktrees/wt" holding "../.." gives ".../main/.git/worktrees/wt/../..", the
    // shared git folder.
    if (const auto common_line = read_line_file(git_dir / "commondir"); common_line)
        common = relative_to(git_dir, *common_line);
    return common / "info" / "exclude";
}

std::shared_ptr<const IgnoreRules> IgnoreContext::global_rules() const {
    // std::call_once runs the lookup, including the git process, once; concurrent callers wait for
    // it and then all read the same m_global.
    std::call_once(m_global_once, [this] {
        const auto file = m_settings.global_excludes_file ? m_settings.global_excludes_file
                                                          : git_global_excludes_file();
        // The global file is read through symbolic links, unlike the `.gitignore` and `.ignore`
        // files inside the tree.
        if (file) m_global = read_ignore_file(*file, true);
    });
    return m_global;
}

void IgnoreStack::add(std::shared_ptr<const IgnoreRules> rules, std::string lead, std::size_t strip,
                      bool git) {
    // Null rules, from a missing, unreadable or ruleless file, add no layer.
    if (rules) m_layers.push_back(Layer{std::move(rules), std::move(lead), strip, git});
}

void IgnoreStack::start_repository(const fs::path& root, const std::string& lead, std::size_t strip,
                                   const IgnoreContext& context) {
    // Drops every git layer of an enclosing repository (its global, exclude and `.gitignore`
    // layers) while keeping `.ignore` layers. The global and exclude rules are then added first,
    // below any `.gitignore` stacked later.
    std::erase_if(m_layers, [](const Layer& layer) { return layer.git; });
    add(context.global_rules(), lead, strip, true);
    if (const auto exclude = git_exclude_file(root))
        add(read_ignore_file(*exclude, true), lead, strip, true);
    m_in_repository = true;
}

IgnoreStack::Ptr IgnoreStack::above_root(const fs::path& root, const IgnoreContext& context) {
    auto stack = std::make_shared<IgnoreStack>();
    const IgnoreSettings& settings = context.settings();
    if (!settings.git_ignore) return stack;

    std::error_code ec;
    // If the absolute path cannot be formed, the stack is returned empty and no file above the
    // root is used.
    fs::path path = fs::absolute(root, ec);
    if (ec) return stack;
    path = path.lexically_normal();
    // A path ending in "/" has an empty filename after normalising; parent_path turns "/a/b/" into
    // "/a/b", while "/" has no relative path and is kept.
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();

    // The folders above the root, nearest first, and the nearest of them that holds ".git".
    std::vector<fs::path> above;
    // Climbs to the filesystem root: for "/a/b" this gives ["/a", "/"], nearest first.
    for (fs::path p = path; p.has_relative_path();) {
        p = p.parent_path();
        above.push_back(p);
    }
    std::optional<std::size_t> repository;
    for (std::size_t i = 0; i < above.size() && !repository; ++i) {
        // symlink_status makes a `.git` link count by its own existence. The loop stops at the
        // first hit, so only the nearest repository is used.
        if (fs::exists(fs::symlink_status(above[i] / ".git", ec))) repository = i;
    }

    // From the top down, so that nearer files take precedence.
    for (std::size_t i = above.size(); i-- > 0;) {
        const fs::path& folder = above[i];
        // The root's position as seen from `folder`: for root "/a/b" and folder "/" the lead is
        // "a/b/", so rules written in "/" see an entry "x" as "a/b/x".
        const std::string lead = path.lexically_relative(folder).generic_string() + "/";
        // Smaller indexes are nearer the root, so folders at or below the repository's index lie
        // inside it; folders above it contribute only `.ignore`.
        const bool in_repository = repository && i <= *repository;
        // The repository is started before its own `.gitignore` is added, so the global and
        // exclude rules rank below that file.
        if (repository && i == *repository) stack->start_repository(folder, lead, 0, context);
        if (in_repository)
            stack->add(read_ignore_file(folder / ".gitignore", false), lead, 0, true);
        if (settings.dot_ignore)
            stack->add(read_ignore_file(folder / ".ignore", false), lead, 0, false);
    }
    return stack;
}

IgnoreStack::Ptr IgnoreStack::enter(const Ptr& parent, std::string_view dir_text,
                                    std::string_view rel, FolderMarks marks,
                                    const IgnoreContext& context) {
    const IgnoreSettings& settings = context.settings();
    const bool new_repository = settings.git_ignore && marks.git;
    const bool read_gitignore =
        settings.git_ignore && marks.gitignore && (new_repository || parent->m_in_repository);
    const bool read_dot_ignore = settings.dot_ignore && marks.ignore;
    // Returning the parent unchanged lets every folder that adds no rules share one stack.
    if (!new_repository && !read_gitignore && !read_dot_ignore) return parent;

    // Only a folder that adds rules is named as a path.
    const fs::path dir(dir_text);
    auto stack = std::make_shared<IgnoreStack>(*parent);
    // The bytes of `rel` plus its "/": for rel "src/lib", strip is 8, so "src/lib/x.c" reaches
    // that folder's rules as "x.c". The walk root strips 0.
    const std::size_t strip = rel.empty() ? 0 : rel.size() + 1;
    // The lead is empty because `dir` lies inside the walk, where stripping alone makes paths
    // relative.
    if (new_repository) stack->start_repository(dir, "", strip, context);
    if (read_gitignore) stack->add(read_ignore_file(dir / ".gitignore", false), "", strip, true);
    if (read_dot_ignore) stack->add(read_ignore_file(dir / ".ignore", false), "", strip, false);
    return stack;
}

bool IgnoreStack::ignored(std::string_view rel, bool is_dir) const {
    // Newest layer first, so a nearer file's verdict overrides a farther one's.
    for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
        // std::min keeps substr in range when `rel` is shorter than `strip`.
        const std::string_view below = rel.substr(std::min(layer->strip, rel.size()));
        IgnoreMatch verdict;
        if (layer->lead.empty()) {
            verdict = layer->rules->match(below, is_dir);
        } else {
            std::string path = layer->lead;
            path += below;
            verdict = layer->rules->match(path, is_dir);
        }
        // A negated rule's keep verdict ends the search as firmly as an ignore does.
        if (verdict != IgnoreMatch::none) return verdict == IgnoreMatch::ignore;
    }
    return false;
}

}  // namespace zavlin
