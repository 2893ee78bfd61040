#pragma once
// The member folders a workspace root's package.json declares.
//
// Patterns are matched loosely: a pattern holding "*" lists the folders directly inside the part
// before its first "/*" (or, without "/*", before its first "*"), whatever follows; a pattern
// without "*" names one folder. Negated patterns ("!...") therefore match nothing.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zavlin {

// The string elements of `workspaces` (an array) or of `workspaces.packages` (an object's array);
// nothing for text that is not JSON or for any other shape. A key given twice keeps its last value.
std::vector<std::string> workspace_patterns(std::string_view package_json);

// The folders one pattern gives below `project`, in listing order (following symbolic links;
// an unreadable folder gives nothing). A pattern that leaves the project (an absolute one, or
// one climbing out through "..") gives nothing.
std::vector<std::filesystem::path> folders_matching(const std::filesystem::path& project,
                                                    std::string_view pattern);

// The members of every pattern, sorted by path component by component, each once.
std::vector<std::filesystem::path> workspace_members(const std::filesystem::path& project,
                                                     std::string_view package_json);

}  // namespace zavlin
