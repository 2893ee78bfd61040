/*
 * Builds a page's Content-Security-Policy from configured text. The text is split on ';' into
 * trimmed, non-empty directives. The script directive is then extended with 'self' and the given
 * hashes, and the directives are joined again with "; ".
 */
#include "app/assets/content_policy.hpp"

#include <vector>

#include "util/text.hpp"

namespace zavlin::gui {
namespace {

// The directive's name: its text up to the first white space.
std::string_view directive_name(std::string_view directive) {
    const auto words = split_whitespace(directive);
    return words.empty() ? std::string_view{} : words.front();
}

bool has_source(std::string_view directive, std::string_view source) {
    const auto words = split_whitespace(directive);
    // Starts at 1 because the first word is the directive's own name, so only its sources are
    // compared.
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] == source) return true;
    return false;
}

}  // namespace

std::string page_policy(std::string_view configured,
                        std::span<const std::string_view> script_hashes) {
    std::vector<std::string> directives;
    std::size_t start = 0;
    // Uses <= so the piece after the last ';' is read. When find gives npos, end is clamped to the
    // size, and start then passes it and ends the loop. "a;;b" gives "a", "" (dropped) and "b".
    while (start <= configured.size()) {
        const std::size_t end = std::min(configured.find(';', start), configured.size());
        const std::string_view directive = trim(configured.substr(start, end - start));
        if (!directive.empty()) directives.emplace_back(directive);
        start = end + 1;
    }

    if (!script_hashes.empty()) {
        std::string* script_src = nullptr;
        // There is no break, so when several directives are named script-src, the last one gets
        // the sources.
        for (auto& directive : directives)
            if (directive_name(directive) == "script-src") script_src = &directive;
        if (script_src == nullptr) script_src = &directives.emplace_back("script-src");
        if (!has_source(*script_src, "'self'")) *script_src += " 'self'";
        for (const std::string_view hash : script_hashes) (*script_src += ' ') += hash;
    }

    std::string policy;
    for (const auto& directive : directives) {
        if (!policy.empty()) policy += "; ";
        policy += directive;
    }
    return policy;
}

}  // namespace zavlin::gui
