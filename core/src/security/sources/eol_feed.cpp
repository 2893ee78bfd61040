/*
 * Turns an end-of-life service document, a JSON array of release lines, into a Schedule of Cycles.
 * Each element is read into a RawCycle, whose loosely typed values come in as Flexible.
 * cycle_from_raw then reduces it to the system's texts and a plain lts flag. Numbers become
 * fixed-notation text, so a cycle given as 22 reads the same as "22".
 */
#include "security/sources/eol_feed.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <tuple>
#include <vector>

#include "model/json_document.hpp"
#include "util/json_record.hpp"

namespace zavlin {

// A Flexible is whichever of boolean, text and number the value is, tried in that order.
template <>
struct JsonCodec<Flexible> {
    // Null, objects and arrays match none of the three alternatives, and they fail with a message
    // the tests look for.
    static Expected<Flexible, JsonError> read(const JsonNode& node) {
        if (node.type() == JsonNode::Type::boolean) return Flexible{node.as_bool()};
        if (node.type() == JsonNode::Type::string) return Flexible{node.as_string()};
        if (node.is_number()) return Flexible{node.as_double()};
        return node.error("data did not match any variant of untagged enum Flexible");
    }
};

template <>
struct JsonRecord<RawCycle> {
    static constexpr std::string_view name = "RawCycle";
    // The order of these fields also fixes the positional order of a cycle written as a JSON
    // array, as the tests exercise.
    static constexpr auto fields = std::tuple{
        json_field("cycle", &RawCycle::cycle),
        json_field("releaseDate", &RawCycle::release_date),
        json_field("support", &RawCycle::support),
        json_field("eol", &RawCycle::eol),
        json_field("lts", &RawCycle::lts),
        json_field("latest", &RawCycle::latest),
    };
};

namespace {

std::string number_text(double number) {
    // Fixed notation spells every finite double without an exponent; the largest needs 309
    // digits before the point and the smallest about 770 after it.
    std::array<char, 1100> buffer{};
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // so 1.5 gives "1.5" and 1e21 gives all 22 digits.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                      std::chars_format::fixed);
    // A conversion failure yields an empty text rather than an error.
    if (result.ec != std::errc{}) return std::string();
    return std::string(buffer.data(), result.ptr);
}

bool lts_flag(const std::optional<Flexible>& lts) {
    if (!lts) return false;
    if (const bool* flag = std::get_if<bool>(&lts->value)) return *flag;
    // Only the exact text "false" and the empty text count as not LTS; a date such as
    // "2024-10-29", a codename, or "False" all count as LTS.
    if (const std::string* text = std::get_if<std::string>(&lts->value))
        return !text->empty() && *text != "false";
    return true;  // any number, including 0
}

// Keeps absence apart from a false value: a present false becomes the text "false", not nothing.
std::optional<std::string> optional_text(const std::optional<Flexible>& flexible) {
    if (!flexible) return std::nullopt;
    return flexible_text(*flexible);
}

}  // namespace

std::string flexible_text(const Flexible& flexible) {
    if (const bool* flag = std::get_if<bool>(&flexible.value)) return *flag ? "true" : "false";
    if (const std::string* text = std::get_if<std::string>(&flexible.value)) return *text;
    return number_text(std::get<double>(flexible.value));
}

Cycle cycle_from_raw(const RawCycle& raw) {
    Cycle cycle;
    cycle.cycle = flexible_text(raw.cycle);
    cycle.release_date = raw.release_date;
    cycle.active_until = optional_text(raw.support);
    cycle.security_until = optional_text(raw.eol);
    cycle.lts = lts_flag(raw.lts);
    cycle.latest = raw.latest;
    return cycle;
}

Result<Schedule> parse_eol_document(std::string_view text, std::string_view what) {
    auto raw = decode_json_document<std::vector<RawCycle>>(text, what);
    // A malformed document returns its decode error unchanged, and that error already carries
    // `what`.
    if (!raw) return std::move(raw).error();
    Schedule schedule;
    schedule.cycles.reserve(raw->size());
    for (const RawCycle& element : *raw) schedule.cycles.push_back(cycle_from_raw(element));
    return schedule;
}

std::optional<std::string_view> eol_document_path(RuntimeKind kind) {
    switch (kind) {
        case RuntimeKind::node:
            return "/api/nodejs.json";
        case RuntimeKind::bun:
            return "/api/bun.json";
        case RuntimeKind::deno:
            return "/api/deno.json";
        case RuntimeKind::pnpm:
        case RuntimeKind::yarn:
            break;
    }
    return std::nullopt;
}

}  // namespace zavlin
