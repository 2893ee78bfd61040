#pragma once
// The member folders a workspace root's package.json declares.
//
// Patterns are matched loosely: a pattern holding "*" lists the folders directly inside the part
// before its first "/*" (or, without "/*", before its first "*"), whatever follows; a pattern
// without "*" names one folder. Negated patterns ("!...") therefore match nothing.
//
// Folders are opened below the project's open folder one name at a time, never through a
// symbolic link: a pattern's folder that is a link, or that a link was put in place of, gives
// nothing. The members found in a listed folder are those that are folders following links.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"
#include "util/io_error.hpp"

namespace zavlin {

// The string elements of `workspaces` (an array) or of `workspaces.packages` (an object's array);
// nothing for text that is not JSON or for any other shape. A key given twice keeps its last value.
std::vector<std::string> workspace_patterns(std::string_view package_json);

// The member folders, or the error of a folder that is there but could not be read (no
// permission, no descriptor left...).
using MemberFolders = Expected<std::vector<std::filesystem::path>, IoError>;

// The folders one pattern gives below `project`, open at `project_fd`, in listing order. A
// pattern that leaves the project (an absolute one, or one climbing out through ".."), or whose
// folder is missing, is no folder or is a link, gives nothing.
MemberFolders folders_matching(int project_fd, const std::filesystem::path& project,
                               std::string_view pattern);

// The members of every pattern, sorted by path component by component, each once; the first
// error met.
MemberFolders workspace_members(int project_fd, const std::filesystem::path& project,
                                std::string_view package_json);

}  // namespace zavlin
