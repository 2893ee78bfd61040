#pragma once
// One release line of a runtime with its support dates, as the end-of-life data gives it.

#include <optional>
#include <string>
#include <vector>

namespace zavlin {

// Dates are kept as received: normally "YYYY-MM-DD", but "true"/"false" where the service gave a
// boolean and the number's text where it gave a number.
struct Cycle {
    std::string cycle;                          // the line's name, e.g. "22" or "1.1"
    std::optional<std::string> release_date;    // first release of the line
    std::optional<std::string> active_until;    // end of active support
    std::optional<std::string> security_until;  // end of security support (end of life)
    bool lts = false;                           // the line is or was a long-term-support line
    std::optional<std::string> latest;          // the latest release of the line

    friend bool operator==(const Cycle&, const Cycle&) = default;
};

// The release lines of one runtime kind, in the order the end-of-life service listed them.
struct Schedule {
    std::vector<Cycle> cycles;

    friend bool operator==(const Schedule&, const Schedule&) = default;
};

}  // namespace zavlin
