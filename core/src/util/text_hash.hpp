#pragma once
// A hash for maps keyed by std::string that are looked up by std::string_view without a copy.

#include <cstddef>
#include <functional>
#include <string_view>

namespace zavlin {

// Hashes texts however they are held; use with std::equal_to<> as the key comparison.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

}  // namespace zavlin
