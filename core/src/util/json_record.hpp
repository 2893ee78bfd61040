#pragma once
// The record layer: how every JSON document of the core is read and written.
//
// Reading (the same rules for every document):
// - a record is an object: unknown keys are skipped, a known key given twice is an error, a
//   missing required key is an error, an absent optional or defaulted key takes its default;
// - a record may also be an array of its values in field order; values may be left off at the
//   end when their fields are not required, and more values than fields is an error;
// - an enum value is its name, or an object whose only key is the name and whose value is null;
// - in a map (an object used as a map) a repeated key keeps the later value;
// - every error carries the line and column where it was found.
// Writing: keys in field order, empty std::optional fields left out, either pretty-printed with
// two-space indents (an empty object or array stays on its key's line) and no final newline, or
// compact. Non-ASCII text is written as it is; text that is not UTF-8 fails the write.
//
// A record type describes its fields once, and both directions follow:
//
//   template <> struct JsonRecord<Config> {
//       static constexpr std::string_view name = "Config";
//       static constexpr auto fields = std::tuple{
//           json_field_or_default("defaults", &Config::defaults),
//           json_field("version", &Config::version)};
//   };
//
// Records must be default-constructible; a defaulted field takes the value of a default-made
// record. Field values go through JsonCodec (util/json_codec.hpp).

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "util/expected.hpp"
#include "util/json_codec.hpp"
#include "util/json_error.hpp"
#include "util/json_node.hpp"

namespace zavlin {

// Parses `text` as one document and reads it as a T.
template <class T>
Expected<T, JsonError> read_json(std::string_view text);

enum class JsonStyle : std::uint8_t { pretty, compact };

// `value` as a document text; fails (without a position) when some text in it is not UTF-8.
Expected<std::string, JsonError> dump_json(const nlohmann::ordered_json& value,
                                           JsonStyle style = JsonStyle::pretty);

// `value` as a JSON value with keys in field order (for callers that assemble larger documents).
template <class T>
nlohmann::ordered_json to_json_value(const T& value) {
    return JsonCodec<T>::write(value);
}

// `value` as a document text.
template <class T>
Expected<std::string, JsonError> write_json(const T& value, JsonStyle style = JsonStyle::pretty) {
    return dump_json(JsonCodec<T>::write(value), style);
}

enum class JsonPresence : std::uint8_t { required, defaulted, defaulted_unless_empty, optional };

template <class R, class M>
struct JsonField {
    std::string_view name;
    M R::*member;
    JsonPresence presence;
};

template <class T>
inline constexpr bool k_is_std_optional = false;
template <class T>
inline constexpr bool k_is_std_optional<std::optional<T>> = true;

// A key that must be present; for a std::optional member, one that may be absent (and is then
// left out when written).
template <class R, class M>
constexpr JsonField<R, M> json_field(std::string_view name, M R::*member) {
    return {name, member, k_is_std_optional<M> ? JsonPresence::optional : JsonPresence::required};
}

// A key that keeps the member's default when absent; always written.
template <class R, class M>
constexpr JsonField<R, M> json_field_or_default(std::string_view name, M R::*member) {
    return {name, member, JsonPresence::defaulted};
}

// A key that keeps the member's default when absent; left out when written empty.
template <class R, class M>
constexpr JsonField<R, M> json_field_unless_empty(std::string_view name, M R::*member) {
    return {name, member, JsonPresence::defaulted_unless_empty};
}

// Specialize with `name` (used in messages) and `fields` (a tuple of JsonField in key order).
template <class R>
struct JsonRecord;

template <class R>
concept JsonRecordType = requires {
    { JsonRecord<R>::name } -> std::convertible_to<std::string_view>;
    JsonRecord<R>::fields;
};

namespace json_detail {

std::string duplicate_field(std::string_view name);
std::string missing_field(std::string_view name);
JsonError too_many_values(const JsonNode& extra, std::string_view record, std::size_t fields);
std::string record_expectation(std::string_view record);

}  // namespace json_detail

template <JsonRecordType R>
struct JsonCodec<R> {
    static Expected<R, JsonError> read(const JsonNode& node) {
        R record{};
        std::array<bool, k_count> seen{};
        if (node.type() == JsonNode::Type::object) {
            for (const JsonNode::Member& member : node.members()) {
                const std::size_t index = field_index(member.key);
                if (index == k_count) continue;
                if (seen[index])
                    return json_error_at(member.key_position,
                                         json_detail::duplicate_field(member.key));
                seen[index] = true;
                if (auto read = read_field(record, index, member.value); !read)
                    return std::move(read).error();
            }
        } else if (node.type() == JsonNode::Type::array) {
            const auto& items = node.items();
            if (items.size() > k_count)
                return json_detail::too_many_values(items[k_count], JsonRecord<R>::name, k_count);
            for (std::size_t index = 0; index < items.size(); ++index) {
                seen[index] = true;
                if (auto read = read_field(record, index, items[index]); !read)
                    return std::move(read).error();
            }
        } else {
            return json_detail::invalid_type(node,
                                             json_detail::record_expectation(JsonRecord<R>::name));
        }
        for (std::size_t index = 0; index < k_count; ++index) {
            if (!seen[index] && k_presence[index] == JsonPresence::required)
                return node.error_at_end(json_detail::missing_field(k_names[index]));
        }
        return record;
    }

    static nlohmann::ordered_json write(const R& record) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        std::apply([&](const auto&... field) { (write_member(object, record, field), ...); },
                   JsonRecord<R>::fields);
        return object;
    }

private:
    using Fields = std::remove_cvref_t<decltype(JsonRecord<R>::fields)>;
    static constexpr std::size_t k_count = std::tuple_size_v<Fields>;
    static constexpr std::array<std::string_view, k_count> k_names = std::apply(
        [](const auto&... field) { return std::array<std::string_view, k_count>{field.name...}; },
        JsonRecord<R>::fields);
    static constexpr std::array<JsonPresence, k_count> k_presence = std::apply(
        [](const auto&... field) { return std::array<JsonPresence, k_count>{field.presence...}; },
        JsonRecord<R>::fields);

    static std::size_t field_index(std::string_view key) {
        for (std::size_t index = 0; index < k_count; ++index)
            if (k_names[index] == key) return index;
        return k_count;
    }

    static Expected<void, JsonError> read_field(R& record, std::size_t index,
                                                const JsonNode& value) {
        Expected<void, JsonError> result;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((I == index
                  ? (result = read_member(record, std::get<I>(JsonRecord<R>::fields), value), true)
                  : false) ||
             ...);
        }
        (std::make_index_sequence<k_count>{});
        return result;
    }

    template <class M>
    static Expected<void, JsonError> read_member(R& record, const JsonField<R, M>& field,
                                                 const JsonNode& value) {
        auto read = JsonCodec<M>::read(value);
        if (!read) return std::move(read).error();
        record.*field.member = std::move(*read);
        return {};
    }

    template <class M>
    static void write_member(nlohmann::ordered_json& object, const R& record,
                             const JsonField<R, M>& field) {
        const M& value = record.*field.member;
        if constexpr (k_is_std_optional<M>) {
            if (field.presence == JsonPresence::optional && !value) return;
        }
        if constexpr (requires { value.empty(); }) {
            if (field.presence == JsonPresence::defaulted_unless_empty && value.empty()) return;
        }
        object[std::string(field.name)] = JsonCodec<M>::write(value);
    }
};

template <class T>
Expected<T, JsonError> read_json(std::string_view text) {
    auto node = parse_json(text);
    if (!node) return std::move(node).error();
    return JsonCodec<T>::read(*node);
}

}  // namespace zavlin
