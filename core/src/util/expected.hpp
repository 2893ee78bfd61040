/*
 * Holds either a success value or an error and says which one it has; callers check has_value() or
 * the bool conversion before taking value() or error(). The general form keeps both in one
 * variant, the value at index 0 and the error at index 1, so value() on an error throws
 * std::bad_variant_access. Unexpected wraps an error so that it converts to the error side, and
 * the void form keeps only an optional error.
 */
#pragma once
// A value or an error: the return type of every fallible operation.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zavlin {

template <class E>
class Unexpected {
public:
    explicit Unexpected(E error) : m_error(std::move(error)) {}
    E& error() & { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    E m_error;
};

template <class T, class E>
class [[nodiscard]] Expected {
    static_assert(!std::is_same_v<T, E>, "a value and an error of one type cannot be told apart");

public:
    // Value-initializes T, so Expected<int, E>{} holds the value 0 rather than an error.
    Expected()
        requires std::is_default_constructible_v<T>
        : m_state(std::in_place_index<0>) {}
    // Excluding E and Unexpected<E> sends those to the error constructors; a type that could build
    // both T and E lands here, as a value.
    template <class U = T>
        requires(std::is_constructible_v<T, U &&> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
                 !std::is_same_v<std::remove_cvref_t<U>, E> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Unexpected<E>>)
    Expected(U&& value) : m_state(std::in_place_index<0>, std::forward<U>(value)) {}
    Expected(E error) : m_state(std::in_place_index<1>, std::move(error)) {}
    Expected(Unexpected<E> error) : m_state(std::in_place_index<1>, std::move(error).error()) {}
    // Anything that makes an E but no T is an error, so `return SomeErrorAlternative{...};` works.
    template <class U>
        requires(!std::is_constructible_v<T, U &&> && std::is_constructible_v<E, U &&> &&
                 !std::is_same_v<std::remove_cvref_t<U>, E> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Expected>)
    Expected(U&& error) : m_state(std::in_place_index<1>, E(std::forward<U>(error))) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    // Called on a temporary, this moves the value out rather than copying it.
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(m_state); }
    const E& error() const& { return std::get<1>(m_state); }
    E&& error() && { return std::get<1>(std::move(m_state)); }

    // Copies the value, or converts the fallback to T by static_cast; an Expected<int, E> holding
    // an error, given fallback 2.5, yields 2.
    template <class U>
    T value_or(U&& fallback) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, E> m_state;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    // Success: no error is stored.
    Expected() = default;
    Expected(E error) : m_error(std::move(error)) {}
    Expected(Unexpected<E> error) : m_error(std::move(error).error()) {}
    template <class U>
        requires(std::is_constructible_v<E, U &&> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Expected>)
    Expected(U&& error) : m_error(E(std::forward<U>(error))) {}

    bool has_value() const { return !m_error.has_value(); }
    explicit operator bool() const { return has_value(); }
    // Does nothing, so code written for any Expected can call value() on this form too.
    void value() const {}

    E& error() & { return *m_error; }
    const E& error() const& { return *m_error; }
    E&& error() && { return std::move(*m_error); }

private:
    // Empty means success.
    std::optional<E> m_error;
};

}  // namespace zavlin
