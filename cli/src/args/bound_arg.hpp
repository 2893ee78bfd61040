#pragma once
// An argument definition bound to the field of a command's record that receives its values, so a
// record is read back from a parsed command line by its definitions alone: no id is written
// twice, and a field whose type cannot hold what the parser gives the argument does not compile.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "args/arg_parser.hpp"
#include "args/arg_reader.hpp"

namespace zavlin {

// Stores the values `reader` holds for `def` in their field of `record`.
template <class Record>
using FieldReader = void (*)(ArgReader& reader, const ArgDef& def, Record& record);

template <class Record>
struct BoundArg {
    ArgDef def;
    FieldReader<Record> read;
};

namespace detail {

template <class Member>
struct MemberOf;
template <class Record, class Field>
struct MemberOf<Field Record::*> {
    using record = Record;
    using field = Field;
};

// Whether a field of type `Field` can hold every value the parser gives `def`: a flag is a
// bool; an argument that always has a value (required, or with a default) fills a plain field,
// any other an optional one; a repeatable one fills a list. The value type decides the element.
template <class Field>
consteval bool fits(const ArgDef& def) {
    const bool single = def.kind != ArgKind::flag && !def.repeatable;
    const bool many = def.kind != ArgKind::flag && def.repeatable;
    const bool always = def.required || def.default_value.has_value();
    using Path = std::filesystem::path;
    if constexpr (std::is_same_v<Field, bool>) {
        return def.kind == ArgKind::flag;
    } else if constexpr (std::is_same_v<Field, std::string>) {
        return single && always && def.type == ValueType::text;
    } else if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
        return single && !always && def.type == ValueType::text;
    } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
        return many && (def.type == ValueType::text || def.type == ValueType::raw);
    } else if constexpr (std::is_same_v<Field, std::optional<Path>>) {
        return single && !always && def.type == ValueType::path;
    } else if constexpr (std::is_same_v<Field, std::vector<Path>>) {
        return many && def.type == ValueType::path;
    } else if constexpr (std::is_same_v<Field, std::size_t>) {
        return single && always && def.type == ValueType::count;
    } else if constexpr (std::is_same_v<Field, std::optional<std::size_t>>) {
        return single && !always && def.type == ValueType::count;
    } else if constexpr (std::is_enum_v<Field>) {
        return single && always && def.type == ValueType::choice;
    } else {
        return false;
    }
}

// The values of `def` as a `Field`, read the way `fits` allows.
template <class Field>
Field read_value(ArgReader& reader, const ArgDef& def) {
    using Path = std::filesystem::path;
    if constexpr (std::is_same_v<Field, bool>) {
        return reader.flag(def.id);
    } else if constexpr (std::is_same_v<Field, std::string>) {
        return reader.text(def.id);
    } else if constexpr (std::is_same_v<Field, std::optional<std::string>>) {
        return reader.optional_text(def.id);
    } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
        return reader.texts(def.id);
    } else if constexpr (std::is_same_v<Field, std::optional<Path>>) {
        return reader.optional_path(def.id);
    } else if constexpr (std::is_same_v<Field, std::vector<Path>>) {
        return reader.paths(def.id);
    } else if constexpr (std::is_same_v<Field, std::size_t>) {
        return reader.count(def.id);
    } else if constexpr (std::is_same_v<Field, std::optional<std::size_t>>) {
        return reader.optional_count(def.id);
    } else {
        return reader.choice<Field>(def.id, def.choices);
    }
}

template <auto Member>
void read_member(ArgReader& reader, const ArgDef& def,
                 typename MemberOf<decltype(Member)>::record& record) {
    record.*Member = read_value<typename MemberOf<decltype(Member)>::field>(reader, def);
}

}  // namespace detail

// `def` bound to the record field `Member`, e.g. `arg<&Install::json>({.id = "json", ...})`.
template <auto Member>
consteval BoundArg<typename detail::MemberOf<decltype(Member)>::record> arg(const ArgDef& def) {
    // Thrown at compile time, this stops the build at the binding that does not fit.
    if (!detail::fits<typename detail::MemberOf<decltype(Member)>::field>(def)) {
        throw "the record field cannot hold this argument's values";
    }
    return {def, &detail::read_member<Member>};
}

}  // namespace zavlin
