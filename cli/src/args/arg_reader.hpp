#pragma once
// Reads a parsed command line's values back by argument id, typed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "args/arg_parser.hpp"

namespace zavlin {

// Getters of required values return an empty value when the argument is absent and remember
// the first such id as the error; the parser has normally rejected that case already.
class ArgReader {
public:
    explicit ArgReader(const ParsedCommand& parsed) : m_parsed(parsed) {}

    bool flag(std::string_view id) const;
    std::string text(std::string_view id);
    std::optional<std::string> optional_text(std::string_view id) const;
    // Every value, byte for byte (a raw argument's words are not checked for UTF-8).
    std::vector<std::string> texts(std::string_view id) const;
    std::optional<std::filesystem::path> optional_path(std::string_view id) const;
    std::vector<std::filesystem::path> paths(std::string_view id) const;
    std::size_t count(std::string_view id);
    std::optional<std::size_t> optional_count(std::string_view id) const;
    // The index of the value in `choices` as the enumeration `E`.
    template <class E>
    E choice(std::string_view id, std::span<const ChoiceDef> choices) {
        const auto text = optional_text(id);
        const auto index = text ? parse_choice(choices, *text) : std::nullopt;
        if (!index) {
            missing(id);
            return E{};
        }
        return static_cast<E>(*index);
    }

    // "the following required argument was not provided: {id}" for the first required value
    // that was absent.
    const std::optional<std::string>& error() const { return m_error; }

private:
    const std::vector<std::string>* values(std::string_view id) const;
    void missing(std::string_view id);

    const ParsedCommand& m_parsed;
    std::optional<std::string> m_error;
};

}  // namespace zavlin
