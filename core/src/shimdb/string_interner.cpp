#include "shimdb/string_interner.hpp"

#include <algorithm>
#include <cstring>

namespace zavlin {
namespace {

using Slot = StringInterner::Slot;

// The free slot for `hash`, or the slot of the text it names, in a table of `slots`.
Slot& probe(std::vector<Slot>& slots, std::uint32_t hash, std::string_view text,
            const char* table) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.length_plus_one == 0) return slot;
        if (slot.hash == hash && slot.length_plus_one - 1 == text.size() &&
            std::memcmp(table + slot.offset, text.data(), text.size()) == 0)
            return slot;
    }
}

// Doubles the index, placing each stored text again by its hash.
void grow(StringInterner& interner) {
    std::vector<Slot> wider(std::max<std::size_t>(64, interner.slots.size() * 2));
    const std::size_t mask = wider.size() - 1;
    for (const Slot& slot : interner.slots) {
        if (slot.length_plus_one == 0) continue;
        std::size_t i = slot.hash & mask;
        while (wider[i].length_plus_one != 0) i = (i + 1) & mask;
        wider[i] = slot;
    }
    interner.slots = std::move(wider);
}

ShimDbText append(StringInterner& interner, std::string_view text) {
    const std::size_t length = std::min(text.size(), k_shim_db_max_text);
    const ShimDbText ref{static_cast<std::uint32_t>(interner.bytes.size() - interner.base),
                         static_cast<std::uint16_t>(length)};
    interner.bytes.append(text.substr(0, length));
    return ref;
}

}  // namespace

ShimDbText intern_string(StringInterner& interner, std::string_view text) {
    // The key stays the whole text even when the stored copy is cut, so two long texts that
    // share their first 65,535 bytes are still stored apart.
    if (text.size() > k_shim_db_max_text) {
        if (auto found = interner.cut.find(text); found != interner.cut.end())
            return found->second;
        const ShimDbText ref = append(interner, text);
        interner.cut.emplace(std::string(text), ref);
        return ref;
    }
    if (2 * (interner.used + 1) > interner.slots.size()) grow(interner);
    const auto hash = static_cast<std::uint32_t>(TextHash{}(text));
    Slot& slot = probe(interner.slots, hash, text, interner.bytes.data() + interner.base);
    if (slot.length_plus_one != 0)
        return {slot.offset, static_cast<std::uint16_t>(slot.length_plus_one - 1)};
    const ShimDbText ref = append(interner, text);
    slot = {ref.offset, hash, static_cast<std::uint32_t>(text.size() + 1)};
    ++interner.used;
    return ref;
}

}  // namespace zavlin
