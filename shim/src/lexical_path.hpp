#pragma once
// Paths as byte strings, taken apart by their text alone: nothing is resolved on disk.
// Empty and "." components are dropped, ".." components are kept as they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin::shim {

struct LexicalPath {
    bool absolute = false;
    std::vector<std::string_view> components;  // borrowed from the parsed text
};

LexicalPath parse_lexical_path(std::string_view path);

// The path rebuilt from its first `count` components: "/" for an absolute path with none,
// "." for a relative one with none.
std::string lexical_prefix(const LexicalPath& path, std::size_t count);

// The path rebuilt from all its components: "/a/b" for "/a//b/./" (see lexical_prefix).
std::string lexical_text(std::string_view path);

// The last component; nothing for "", "/" or a path ending in "..".
std::optional<std::string_view> file_name(std::string_view path);

// Equal component by component: repeated or trailing separators and "." do not matter.
bool same_path(std::string_view a, std::string_view b);

// The folder above an absolute path without "." or ".." components (what getcwd gives);
// nothing for "/".
std::optional<std::string> parent_folder(std::string_view path);

// `folder` + "/" + `name`, without doubling a separator already there.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace zavlin::shim
