#pragma once
// The cached security inputs as one value, with their age.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/runtime_kind.hpp"
#include "security/advisory.hpp"
#include "security/cycle.hpp"

namespace zavlin {

struct SecurityData {
    std::vector<Advisory> advisories;       // in file order
    std::map<RuntimeKind, Schedule> eol;    // in kind order
    std::optional<std::string> fetched_at;  // RFC 3339 text of the last refresh
    std::optional<std::string> data_error;  // the message of a failed refresh (set by the audit)
    std::optional<std::chrono::nanoseconds> age;  // since fetched-at was last written
    bool stale = true;                            // should be refreshed before use

    friend bool operator==(const SecurityData&, const SecurityData&) = default;
};

// The release lines of `kind`, or nothing when the data has none for it.
const Schedule* eol_cycles_for_kind(const SecurityData& data, RuntimeKind kind);

}  // namespace zavlin
