#pragma once
// What every front end says while a command waits for a home-folder lock that another zavlin
// process holds (util/file_lock.hpp tells it when), so the words are the same wherever they show.

#include <filesystem>
#include <string>

namespace zavlin {

// "Waiting for another zavlin process, which holds {lock file}…", without a line break.
std::string lock_wait_notice(const std::filesystem::path& lock_file);

}  // namespace zavlin
