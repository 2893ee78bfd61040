#pragma once
// Where a runtime version's release line stands in its support life, judged from the line's
// end-of-life dates and today's date.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "security/cycle.hpp"
#include "util/time.hpp"
#include "util/variant_access.hpp"

namespace zavlin {

// The days_left of a line in maintenance whose security support has no end date.
inline constexpr std::int64_t k_no_end_days = std::numeric_limits<std::int64_t>::max();
// Security support ending within this many days counts as ending soon.
inline constexpr std::int64_t k_eol_soon_days = 90;

class SupportState : public VariantAccess<SupportState> {
public:
    struct Current {
        friend bool operator==(const Current&, const Current&) = default;
    };
    struct Maintenance {
        std::int64_t days_left = 0;
        friend bool operator==(const Maintenance&, const Maintenance&) = default;
    };
    struct EolSoon {
        std::int64_t days_left = 0;  // 0 to 90
        friend bool operator==(const EolSoon&, const EolSoon&) = default;
    };
    struct Eol {
        std::int64_t days_since = 0;  // 1 or more
        friend bool operator==(const Eol&, const Eol&) = default;
    };
    struct Unknown {
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };
    using Variant = std::variant<Current, Maintenance, EolSoon, Eol, Unknown>;

    SupportState() : m_value(Unknown{}) {}
    template <class V>
    requires std::is_constructible_v<Variant, V&&> SupportState(V&& value)
        : m_value(std::forward<V>(value)) {}

    const Variant& value() const { return m_value; }

    friend bool operator==(const SupportState&, const SupportState&) = default;

private:
    Variant m_value;
};

// "current", "maintenance", "eol-soon", "eol", "unknown": the "state" tag of the JSON form.
std::string_view support_state_name(const SupportState& state);

// The state of the first cycle matching major (and minor, where the cycle names one); unknown
// when none matches or the list is empty.
SupportState support_state_for_version(std::span<const Cycle> cycles, std::uint64_t major,
                                       std::uint64_t minor, CalendarDate today);

// The state of one line on `today`.
SupportState support_state_for_cycle(const Cycle& cycle, CalendarDate today);

// Whether the line is in current support on `today`.
bool is_current_cycle(CalendarDate today, const Cycle& cycle);

// The whole cycle name as an unsigned decimal number; 0 when it is not one ("1.1" gives 0).
std::uint64_t cycle_number(const Cycle& cycle);

// The current line with the highest cycle_number (the last of equals in list order); nothing
// when no line is current.
const Cycle* latest_current_cycle(std::span<const Cycle> cycles, CalendarDate today);

}  // namespace zavlin
