#pragma once
// Typed access for a class that wraps a std::variant of its alternatives and exposes it as
// `value()`: `get_if<V>()` and `is<V>()`, so each such class states only its alternatives.

#include <variant>

namespace zavlin {

template <class Derived>
class VariantAccess {
public:
    // The alternative V, or null when another one is held.
    template <class V>
    const V* get_if() const {
        return std::get_if<V>(&self().value());
    }
    template <class V>
    bool is() const {
        return std::holds_alternative<V>(self().value());
    }

    friend bool operator==(const VariantAccess&, const VariantAccess&) = default;

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace zavlin
