#include "shimdb/string_interner.hpp"

#include <algorithm>

namespace zavlin {

ShimDbText intern_string(StringInterner& interner, std::string_view text) {
    if (auto found = interner.stored.find(text); found != interner.stored.end())
        return found->second;
    // The key stays the whole text even when the stored copy is cut, so two long texts that
    // share their first 65,535 bytes are still stored apart.
    const std::size_t length = std::min(text.size(), k_shim_db_max_text);
    const ShimDbText ref{static_cast<std::uint32_t>(interner.bytes.size()),
                         static_cast<std::uint16_t>(length)};
    interner.bytes.append(text.substr(0, length));
    interner.stored.emplace(std::string(text), ref);
    return ref;
}

}  // namespace zavlin
