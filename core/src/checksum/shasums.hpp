#pragma once
// Reading published SHA-256 texts: "SHASUMS256.txt"-style lists and per-file digest files.

#include <optional>
#include <string>
#include <string_view>

namespace zavlin {

// The digest, in ASCII lower case, of the first line of `list` whose name is exactly `file`
// ("<digest> <name>", leading "*" of the name ignored); nothing when no line names the file.
std::optional<std::string> find_listed_digest(std::string_view list, std::string_view file);

// The first white-space separated field of `text` in ASCII lower case when it is exactly 64
// hexadecimal digits; nothing otherwise.
std::optional<std::string> parse_digest_file(std::string_view text);

}  // namespace zavlin
