#pragma once
// The end-of-life service's documents: one JSON array of release lines per product.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "error/core_error.hpp"
#include "model/runtime_kind.hpp"
#include "security/cycle.hpp"

namespace zavlin {

// A value the service gives as a boolean, a text or a number, depending on the product.
struct Flexible {
    std::variant<bool, std::string, double> value;

    friend bool operator==(const Flexible&, const Flexible&) = default;
};

// "true"/"false", the text itself, or the shortest decimal that reads back as the same double,
// without exponent and without fraction when whole (22 gives "22", 1.5 gives "1.5").
std::string flexible_text(const Flexible& flexible);

// One element of an end-of-life document, as the service writes it.
struct RawCycle {
    Flexible cycle;
    std::optional<std::string> release_date;  // "releaseDate"
    std::optional<Flexible> support;          // end of active support
    std::optional<Flexible> eol;              // end of security support
    std::optional<Flexible> lts;
    std::optional<std::string> latest;

    friend bool operator==(const RawCycle&, const RawCycle&) = default;
};

// The release line in the system's own form.
Cycle cycle_from_raw(const RawCycle& raw);

// An end-of-life document (a JSON array of RawCycle objects, or of their values in key order)
// as a schedule, in document order; CoreError::Json with `what` when it is anything else.
Result<Schedule> parse_eol_document(std::string_view text, std::string_view what);

// The request path of a kind's document ("/api/nodejs.json"); nothing for pnpm and yarn, which
// have no end-of-life data.
std::optional<std::string_view> eol_document_path(RuntimeKind kind);

}  // namespace zavlin
