#pragma once
// `zavlin rehash`: rebuilds shim.db by hand and reports what was written.

#include <string>

#include "ui/cli_error.hpp"
#include "workflow/rehash.hpp"

namespace zavlin {

// The arguments of `rehash`: it takes none.
struct Rehash {
    bool operator==(const Rehash&) const = default;
};

// Exit 0; a failed write or registry save is the error, with nothing printed before it.
CommandResult run_rehash(const Rehash& args);

// The summary line, and the line about dropped projects when there were any.
std::string render_rehash(const RehashSummary& summary);

}  // namespace zavlin
