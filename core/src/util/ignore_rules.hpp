#pragma once
// Ignore rules in the format of git's ignore files: parsing one file's text and matching paths.
//
// Paths given to the matcher are relative to the folder the rules belong to, with "/" between
// components and no leading or trailing slash. Matching is byte-wise and case-sensitive.

#include <string>
#include <string_view>
#include <vector>

namespace zavlin {

// What the rules say about one path: nothing, ignore it, or keep it (a "!" rule matched last).
enum class IgnoreMatch { none, ignore, keep };

// The rules of one ignore file, in file order; later rules override earlier ones.
class IgnoreRules {
public:
    // Parses the text of an ignore file. Never fails: blank lines and comments give no rule, and a
    // malformed pattern (an unclosed "[", a trailing lone "\") is kept but matches nothing.
    static IgnoreRules parse(std::string_view text);

    // The verdict of the last rule that matches `path`; `is_dir` says whether it names a folder
    // (rules ending in "/" match folders only). Folders above `path` are not looked at.
    IgnoreMatch match(std::string_view path, bool is_dir) const;

    bool empty() const { return m_rules.empty(); }

private:
    struct Rule {
        std::string pattern;    // without "!", the trailing "/" and a leading "/"
        bool negated = false;   // "!pattern": keep what earlier rules ignored
        bool dir_only = false;  // "pattern/": folders only
        bool anchored = false;  // a slash before the end: matched against the whole path
        bool literal = false;   // no wildcard or escape: plain comparison
    };
    std::vector<Rule> m_rules;
};

// Whether `path` is ignored by `rules`, counting a folder above it that the rules ignore: what an
// ignored folder holds cannot be kept again by a later "!" rule.
bool is_ignored_with_parents(const IgnoreRules& rules, std::string_view path, bool is_dir);

// git's wildcard match of a whole `text` against `pattern`: "*" and "?" and "[...]" never match
// "/", "**" between slashes (or at either end) spans folders, "\" quotes the next character.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace zavlin
