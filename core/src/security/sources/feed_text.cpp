/*
 * Normalises small pieces of advisory feed text: severity words and CVSS scores become a Severity,
 * a description becomes its first non-blank line, and an alias list yields its CVE entries one at
 * a time.
 */
#include "security/sources/feed_text.hpp"

#include "util/text.hpp"

namespace zavlin {

Severity parse_severity(std::string_view text) {
    // Only the ends are trimmed, so "hi gh" keeps its inner space and maps to unknown.
    const std::string word = ascii_lower(trim(text));
    if (word == "critical") return Severity::critical;
    if (word == "high") return Severity::high;
    if (word == "medium" || word == "moderate") return Severity::medium;
    if (word == "low") return Severity::low;
    return Severity::unknown;
}

Severity severity_from_cvss_score(float score) {
    // Written so that a NaN fails every comparison and lands on unknown.
    if (score >= 9.0F) return Severity::critical;
    if (score >= 7.0F) return Severity::high;
    if (score >= 4.0F) return Severity::medium;
    if (score > 0.0F) return Severity::low;
    return Severity::unknown;
}

std::optional<std::string> summary_line(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    while (true) {
        const std::size_t end = rest.find('\n');
        // Trimming also drops a carriage return, so "First\r\nSecond" yields "First".
        const std::string_view line = trim(rest.substr(0, end));
        if (!line.empty()) return std::string(line);
        if (end == std::string_view::npos) return std::string();
        rest.remove_prefix(end + 1);
    }
}

std::optional<std::string> first_cve_alias(std::span<const std::string> texts,
                                           std::size_t& position) {
    while (position < texts.size()) {
        // position advances past every text examined, matched or not, so the next call resumes
        // just after the match.
        const std::string& text = texts[position++];
        if (text.starts_with("CVE-")) return text;
    }
    return std::nullopt;
}

}  // namespace zavlin
