/*
 * Parses gitignore-style text into rules and matches paths against them with a backtracking
 * wildcard matcher. parse turns each line into a Rule marked negated, folder-only, anchored or
 * literal. match tries the rules from last to first, against the whole path or only its last
 * component. match_from handles "?", "[...]", "*", "**" and "\" quoting, and uses its two abort
 * values to cut off fruitless backtracking. is_ignored_with_parents also checks every enclosing
 * folder of a path.
 */
#include "util/ignore_rules.hpp"

#include <cctype>
#include <cstddef>

namespace zavlin {
namespace {

// The outcome of matching from some point on. The two abort values prune the backtracking of the
// wildcards: `abort_all` means the text ran out, so no outer wildcard can do better by eating
// more of it; `abort_to_span` means a "*" would have to cross a "/", which only an outer "**"
// can do.
enum class Wild { match, no_match, abort_all, abort_to_span };

// A malformed bracket expression aborts the whole match rather than only this position.
enum class ClassResult { match, no_match, malformed };

// Callers pass an unsigned char, which keeps the <cctype> calls within their defined range.
bool in_named_class(std::string_view name, unsigned char c) {
    if (name == "alnum") return std::isalnum(c);
    if (name == "alpha") return std::isalpha(c);
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return std::iscntrl(c);
    if (name == "digit") return std::isdigit(c);
    if (name == "graph") return std::isgraph(c);
    if (name == "lower") return std::islower(c);
    if (name == "print") return std::isprint(c);
    if (name == "punct") return std::ispunct(c);
    if (name == "space") return std::isspace(c);
    if (name == "upper") return std::isupper(c);
    if (name == "xdigit") return std::isxdigit(c);
    return false;
}

bool is_class_name(std::string_view name) {
    for (const char* known : {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower",
                              "print", "punct", "space", "upper", "xdigit"}) {
        if (name == known) return true;
    }
    return false;
}

// Matches `c` against the bracket expression starting at pattern[pi] == '['; on success `pi`
// moves past the closing "]". A "]" right after the opening (and its "!" or "^") is a member; a
// "-" between two members makes a range; "\" quotes; "[:name:]" is a character class.
ClassResult match_class(std::string_view pattern, std::size_t& pi, unsigned char c) {
    std::size_t i = pi + 1;
    bool negated = false;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
        negated = true;
        ++i;
    }
    bool matched = false;
    bool have_prev = false;
    unsigned char prev = 0;
    for (bool first = true;; first = false) {
        if (i >= pattern.size()) return ClassResult::malformed;
        auto ch = static_cast<unsigned char>(pattern[i]);
        // `first` is true only for the member right after "[" (and any "!" or "^"), so "[]a]"
        // holds "]" and "a".
        if (ch == ']' && !first) break;
        if (ch == '\\') {
            if (++i >= pattern.size()) return ClassResult::malformed;
            ch = static_cast<unsigned char>(pattern[i]);
        } else if (ch == '-' && have_prev && i + 1 < pattern.size() && pattern[i + 1] != ']') {
            ++i;
            auto high = static_cast<unsigned char>(pattern[i]);
            if (high == '\\') {
                if (++i >= pattern.size()) return ClassResult::malformed;
                high = static_cast<unsigned char>(pattern[i]);
            }
            // A range compares byte values, so "[a-c]" matches "b". Clearing have_prev makes the
            // second "-" in "[a-c-e]" a literal member.
            if (prev <= c && c <= high) matched = true;
            have_prev = false;
            ++i;
            continue;
        } else if (ch == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const std::size_t close = pattern.find(']', i + 2);
            if (close == std::string_view::npos) return ClassResult::malformed;
            // Needs ":]" with a non-empty name between, as in "[[:digit:]]".
            if (close > i + 2 && pattern[close - 1] == ':') {
                const std::string_view name = pattern.substr(i + 2, close - 1 - (i + 2));
                if (!is_class_name(name)) return ClassResult::malformed;
                if (in_named_class(name, c)) matched = true;
                have_prev = false;
                i = close + 1;
                continue;
            }
            // No ":]" before the next "]": the "[" is an ordinary member.
        }
        if (c == ch) matched = true;
        prev = ch;
        have_prev = true;
        ++i;
    }
    pi = i + 1;
    // Negation flips the result: "[!a]" against "b" gives matched false, which differs from
    // negated true, so it matches.
    return matched != negated ? ClassResult::match : ClassResult::no_match;
}

bool slash_follows(std::string_view pattern, std::size_t pi) {
    return pi == pattern.size() || pattern[pi] == '/' ||
           (pattern[pi] == '\\' && pi + 1 < pattern.size() && pattern[pi + 1] == '/');
}

Wild match_from(std::string_view pattern, std::size_t pi, std::string_view text, std::size_t ti) {
    while (pi < pattern.size()) {
        const char pc = pattern[pi];
        // The text ran out with pattern left over. Any "*" can match nothing, so it goes on;
        // otherwise abort_all, since an outer wildcard eating more text would leave even less.
        if (ti == text.size() && pc != '*') return Wild::abort_all;
        switch (pc) {
            case '?':
                if (text[ti] == '/') return Wild::no_match;
                ++pi;
                ++ti;
                break;
            case '[': {
                const auto c = static_cast<unsigned char>(text[ti]);
                const ClassResult r = match_class(pattern, pi, c);
                if (r == ClassResult::malformed) return Wild::abort_all;
                // A bracket expression never matches "/", not even "[!a]".
                if (r == ClassResult::no_match || c == '/') return Wild::no_match;
                ++ti;
                break;
            }
            case '*': {
                const std::size_t first = pi;
                while (pi < pattern.size() && pattern[pi] == '*') ++pi;
                // "**" spans folders only as a whole component: at the start or after "/", and
                // at the end or before "/". Anywhere else it is a plain "*".
                bool spans = false;
                if (pi - first >= 2 && (first == 0 || pattern[first - 1] == '/') &&
                    slash_follows(pattern, pi)) {
                    // "**/" may also stand for no folder at all.
                    if (pi < pattern.size() && pattern[pi] == '/' &&
                        match_from(pattern, pi + 1, text, ti) == Wild::match) {
                        return Wild::match;
                    }
                    spans = true;
                }
                // At the end of the pattern a plain "*" takes the rest only if no "/" remains; a
                // spanning "**" takes everything.
                if (pi == pattern.size()) {
                    if (!spans && text.find('/', ti) != std::string_view::npos)
                        return Wild::no_match;
                    return Wild::match;
                }
                // Tries each start position in the text for the rest of the pattern, making this
                // "*" eat one more byte each time.
                for (;; ++ti) {
                    if (ti == text.size()) return Wild::abort_all;
                    const Wild r = match_from(pattern, pi, text, ti);
                    if (r != Wild::no_match) {
                        // A plain "*" passes any verdict other than no_match upward. A spanning
                        // "**" swallows abort_to_span from an inner "*" and keeps going, since it
                        // can cross the "/".
                        if (!spans || r != Wild::abort_to_span) return r;
                    } else if (!spans && text[ti] == '/') {
                        return Wild::abort_to_span;
                    }
                }
            }
            case '\\':
                // A lone trailing "\" quotes nothing and never matches.
                if (pi + 1 == pattern.size()) return Wild::abort_all;  // nothing to quote
                ++pi;
                [[fallthrough]];
            default:
                if (text[ti] != pattern[pi]) return Wild::no_match;
                ++pi;
                ++ti;
                break;
        }
    }
    // The pattern is used up, so this is a match only if the text is too.
    return ti == text.size() ? Wild::match : Wild::no_match;
}

// Drops trailing spaces, except one quoted with "\" and those before it.
std::string_view trim_trailing_spaces(std::string_view line) {
    // `cut` marks the start of the current run of spaces; any later character resets it.
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') {
            if (cut == std::string_view::npos) cut = i;
            continue;
        }
        if (line[i] == '\\' && ++i == line.size()) return line;
        cut = std::string_view::npos;
    }
    return cut == std::string_view::npos ? line : line.substr(0, cut);
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
    return match_from(pattern, 0, text, 0) == Wild::match;
}

IgnoreRules IgnoreRules::parse(std::string_view text) {
    IgnoreRules rules;
    // A leading UTF-8 byte order mark is dropped so it does not become part of the first pattern.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without "\n" is still parsed.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only a "#" at the start of a line makes a comment; one elsewhere is part of the pattern.
        if (line.empty() || line.front() == '#') continue;
        line = trim_trailing_spaces(line);

        Rule rule;
        // "!" is taken before the trailing "/", so "!build/" is both negated and folder-only.
        if (line.starts_with('!')) {
            rule.negated = true;
            line.remove_prefix(1);
        }
        if (line.ends_with('/')) {
            rule.dir_only = true;
            line.remove_suffix(1);
        }
        // A line such as "!" or "/" alone leaves no pattern and adds no rule.
        if (line.empty()) continue;
        // A slash anywhere but at the end ties the pattern to the rules' own folder.
        rule.anchored = line.find('/') != std::string_view::npos;
        if (line.starts_with('/')) line.remove_prefix(1);
        // A "\" also rules out the literal path, so quoted patterns go through the matcher, which
        // unquotes them.
        rule.literal = line.find_first_of("*?[\\") == std::string_view::npos;
        rule.pattern = std::string(line);
        rules.m_rules.push_back(std::move(rule));
    }
    return rules;
}

IgnoreMatch IgnoreRules::match(std::string_view path, bool is_dir) const {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The last rule is tried first: with "*.log" followed by "!keep.log", the later line keeps
    // "keep.log".
    for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule) {
        if (rule->dir_only && !is_dir) continue;
        // An unanchored rule sees only the last component: for "a/b/x.log", "*.log" is tested
        // against "x.log".
        const std::string_view subject = rule->anchored ? path : name;
        const bool hit =
            rule->literal ? subject == rule->pattern : wildcard_match(rule->pattern, subject);
        if (hit) return rule->negated ? IgnoreMatch::keep : IgnoreMatch::ignore;
    }
    return IgnoreMatch::none;
}

// Each enclosing folder is tested as a folder first: for "a/b/c" the order is "a", "a/b", then
// "a/b/c". An ignored parent ignores everything inside it, whatever later rules say about the
// entry itself.
bool is_ignored_with_parents(const IgnoreRules& rules, std::string_view path, bool is_dir) {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        if (rules.match(path.substr(0, slash), true) == IgnoreMatch::ignore) return true;
    }
    return rules.match(path, is_dir) == IgnoreMatch::ignore;
}

}  // namespace zavlin
