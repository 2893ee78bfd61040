/*
 * Finds the expected SHA-256 hex digest in fetched text, either in a list with one "<digest>
 * <name>" line per file or as the first field of a digest file. Both return it lower-cased, or
 * nothing when it cannot be found.
 */
#include "checksum/shasums.hpp"

#include "util/text.hpp"

namespace zavlin {

std::optional<std::string> find_listed_digest(std::string_view list, std::string_view file) {
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        const std::string_view line = list.substr(0, end);
        // The last line may lack a newline; npos then empties the list, so the loop ends after
        // that line.
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);

        const auto fields = split_whitespace(line);
        if (fields.size() < 2) continue;
        std::string_view name = fields[1];
        // "*" marks a file that was read in binary mode; it is not part of the name.
        while (!name.empty() && name.front() == '*') name.remove_prefix(1);
        if (name == file) return ascii_lower(fields[0]);
    }
    return std::nullopt;
}

std::optional<std::string> parse_digest_file(std::string_view text) {
    const auto fields = split_whitespace(text);
    if (fields.empty()) return std::nullopt;
    std::string digest = ascii_lower(fields[0]);
    if (digest.size() != 64) return std::nullopt;
    for (char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return digest;
}

}  // namespace zavlin
