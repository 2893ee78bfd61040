#pragma once
// How single values travel between a parsed JSON node and nlohmann's ordered JSON: text, booleans,
// integers, doubles, enums, std::optional, std::vector and std::map. Records and whole documents
// are in util/json_record.hpp.
//
// An enum E names its values through `std::span<const std::string_view> json_enum_names(E)`,
// found by argument-dependent lookup and indexed by the underlying value (values 0 to N-1). It
// reads from its name or from an object whose only key is the name and whose value is null, and
// is written as its name. A map (std::map keyed by text or by such an enum) keeps the later value
// of a repeated key. Any other type may specialize JsonCodec<T> with the two functions below.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/expected.hpp"
#include "util/json_error.hpp"
#include "util/json_node.hpp"
#include "util/parallel_for.hpp"

namespace zavlin {

// How a T is read from a parsed node and written as a JSON value:
//   static Expected<T, JsonError> read(const JsonNode& node);
//   static nlohmann::ordered_json write(const T& value);
template <class T>
struct JsonCodec;

template <class E>
concept JsonEnum = std::is_enum_v<E> && requires(E value) {
    { json_enum_names(value) } -> std::convertible_to<std::span<const std::string_view>>;
};

// Messages and checks shared by the codecs; a failing node gives the error its position.
namespace json_detail {

// "invalid type: {what the node is}, expected {expected}" at the node.
JsonError invalid_type(const JsonNode& node, std::string_view expected);
Expected<std::int64_t, JsonError> read_signed(const JsonNode& node, std::int64_t min,
                                              std::int64_t max);
Expected<std::uint64_t, JsonError> read_unsigned(const JsonNode& node, std::uint64_t max);
// The index of the enum value that `node` names, in either of its two forms.
Expected<std::size_t, JsonError> read_enum(const JsonNode& node,
                                           std::span<const std::string_view> names);
// The index of the enum value that a map key names (the name form only).
Expected<std::size_t, JsonError> read_enum_key(const JsonNode::Member& member,
                                               std::span<const std::string_view> names);

// The length from which an array's items are read on several threads.
inline constexpr std::size_t k_parallel_items = 256;

template <class E>
std::string_view enum_name(E value) {
    return json_enum_names(value)[static_cast<std::size_t>(value)];
}

}  // namespace json_detail

template <>
struct JsonCodec<bool> {
    static Expected<bool, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::boolean)
            return json_detail::invalid_type(node, "a boolean");
        return node.as_bool();
    }
    static nlohmann::ordered_json write(bool value) { return value; }
};

template <>
struct JsonCodec<std::string> {
    static Expected<std::string, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::string)
            return json_detail::invalid_type(node, "a string");
        return node.as_string();
    }
    static nlohmann::ordered_json write(const std::string& value) { return value; }
};

template <std::integral T>
struct JsonCodec<T> {
    static Expected<T, JsonError> read(const JsonNode& node) {
        if constexpr (std::is_signed_v<T>) {
            auto value = json_detail::read_signed(node, std::numeric_limits<T>::min(),
                                                  std::numeric_limits<T>::max());
            if (!value) return std::move(value).error();
            return static_cast<T>(*value);
        } else {
            auto value = json_detail::read_unsigned(node, std::numeric_limits<T>::max());
            if (!value) return std::move(value).error();
            return static_cast<T>(*value);
        }
    }
    static nlohmann::ordered_json write(T value) { return value; }
};

template <>
struct JsonCodec<double> {
    static Expected<double, JsonError> read(const JsonNode& node) {
        if (!node.is_number()) return json_detail::invalid_type(node, "a number");
        return node.as_double();
    }
    static nlohmann::ordered_json write(double value) { return value; }
};

template <JsonEnum E>
struct JsonCodec<E> {
    static Expected<E, JsonError> read(const JsonNode& node) {
        auto index = json_detail::read_enum(node, json_enum_names(E{}));
        if (!index) return std::move(index).error();
        return static_cast<E>(*index);
    }
    static nlohmann::ordered_json write(E value) { return json_detail::enum_name(value); }
};

// null reads as nothing; nothing is written as null where it is not a record's field.
template <class T>
struct JsonCodec<std::optional<T>> {
    static Expected<std::optional<T>, JsonError> read(const JsonNode& node) {
        if (node.is_null()) return std::optional<T>();
        auto value = JsonCodec<T>::read(node);
        if (!value) return std::move(value).error();
        return std::optional<T>(std::move(*value));
    }
    static nlohmann::ordered_json write(const std::optional<T>& value) {
        if (!value) return nullptr;
        return JsonCodec<T>::write(*value);
    }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static Expected<std::vector<T>, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::array)
            return json_detail::invalid_type(node, "an array");
        const std::vector<JsonNode>& items = node.items();
        if constexpr (std::is_default_constructible_v<T>) {
            if (items.size() >= json_detail::k_parallel_items) return read_in_runs(items);
        }
        std::vector<T> result;
        result.reserve(items.size());
        for (const JsonNode& item : items) {
            auto value = JsonCodec<T>::read(item);
            if (!value) return std::move(value).error();
            result.push_back(std::move(*value));
        }
        return result;
    }
    static nlohmann::ordered_json write(const std::vector<T>& values) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const T& value : values) array.push_back(JsonCodec<T>::write(value));
        return array;
    }

private:
    // A long array (the registry's projects, a release index) is read in runs on several
    // threads, each item into its place; the error is the first item's in document order, as
    // if the items were read one after another.
    static Expected<std::vector<T>, JsonError> read_in_runs(const std::vector<JsonNode>& items) {
        std::vector<T> result(items.size());
        std::mutex error_mutex;
        std::size_t first_bad = items.size();
        std::optional<JsonError> error;
        const std::size_t run = json_detail::k_parallel_items / 2;
        parallel_for((items.size() + run - 1) / run, [&](std::size_t r) {
            for (std::size_t i = r * run; i < std::min(items.size(), (r + 1) * run); ++i) {
                auto value = JsonCodec<T>::read(items[i]);
                if (value) {
                    result[i] = std::move(*value);
                    continue;
                }
                const std::lock_guard lock(error_mutex);
                if (i < first_bad) {
                    first_bad = i;
                    error = std::move(value).error();
                }
                return;
            }
        });
        if (error) return std::move(*error);
        return result;
    }
};

// An object used as a map, keyed by text or by an enum's names; written in the map's order.
template <class K, class V>
requires(std::same_as<K, std::string> || JsonEnum<K>) struct JsonCodec<std::map<K, V>> {
    static Expected<std::map<K, V>, JsonError> read(const JsonNode& node) {
        if (node.type() != JsonNode::Type::object)
            return json_detail::invalid_type(node, "an object");
        std::map<K, V> result;
        for (const JsonNode::Member& member : node.members()) {
            auto key = read_key(member);
            if (!key) return std::move(key).error();
            auto value = JsonCodec<V>::read(member.value);
            if (!value) return std::move(value).error();
            result.insert_or_assign(std::move(*key), std::move(*value));
        }
        return result;
    }
    static nlohmann::ordered_json write(const std::map<K, V>& map) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& [key, value] : map) object[write_key(key)] = JsonCodec<V>::write(value);
        return object;
    }

private:
    static Expected<K, JsonError> read_key(const JsonNode::Member& member) {
        if constexpr (std::same_as<K, std::string>) {
            return member.key;
        } else {
            auto index = json_detail::read_enum_key(member, json_enum_names(K{}));
            if (!index) return std::move(index).error();
            return static_cast<K>(*index);
        }
    }
    static std::string write_key(const K& key) {
        if constexpr (std::same_as<K, std::string>) {
            return key;
        } else {
            return std::string(json_detail::enum_name(key));
        }
    }
};

}  // namespace zavlin
