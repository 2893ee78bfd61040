/*
 * Reads values back from a ParsedCommand by argument id. values() is the shared lookup: it treats
 * an absent id and an empty value list alike, so defaults, stored as values with given false, read
 * the same as user input. flag() looks only at given. Required getters report through missing(),
 * which keeps only the first absent id.
 */
#include "args/arg_reader.hpp"

#include <fmt/format.h>

namespace zavlin {

const std::vector<std::string>* ArgReader::values(std::string_view id) const {
    const auto it = m_parsed.args.find(id);
    // Absent id or no values both give nullptr, which every getter treats as "not there".
    if (it == m_parsed.args.end() || it->second.values.empty()) return nullptr;
    return &it->second.values;
}

void ArgReader::missing(std::string_view id) {
    // Later misses keep the first message, so error() names the first required argument read that
    // was absent.
    if (!m_error) m_error = fmt::format("the following required argument was not provided: {}", id);
}

bool ArgReader::flag(std::string_view id) const {
    const auto it = m_parsed.args.find(id);
    // Uses given rather than values, so a value filled from a default does not make this true.
    return it != m_parsed.args.end() && it->second.given;
}

std::string ArgReader::text(std::string_view id) {
    auto value = optional_text(id);
    if (!value) missing(id);
    return value.value_or(std::string());
}

std::optional<std::string> ArgReader::optional_text(std::string_view id) const {
    const auto* found = values(id);
    if (found == nullptr) return std::nullopt;
    // Only the first value is returned, even for an argument given more than once.
    return found->front();
}

std::vector<std::string> ArgReader::texts(std::string_view id) const {
    const auto* found = values(id);
    return found == nullptr ? std::vector<std::string>{} : *found;
}

std::optional<std::filesystem::path> ArgReader::optional_path(std::string_view id) const {
    const auto* found = values(id);
    if (found == nullptr) return std::nullopt;
    return std::filesystem::path(found->front());
}

std::vector<std::filesystem::path> ArgReader::paths(std::string_view id) const {
    std::vector<std::filesystem::path> out;
    if (const auto* found = values(id)) {
        for (const auto& value : *found) out.emplace_back(value);
    }
    return out;
}

std::size_t ArgReader::count(std::string_view id) {
    auto value = optional_count(id);
    if (!value) missing(id);
    // Returns 0 and records a miss both when the argument is absent and when its stored text fails
    // parse_count.
    return value.value_or(0);
}

std::optional<std::size_t> ArgReader::optional_count(std::string_view id) const {
    const auto* found = values(id);
    if (found == nullptr) return std::nullopt;
    // The text is parsed again; text that the parser would have rejected gives nothing here.
    return parse_count(found->front());
}

}  // namespace zavlin
