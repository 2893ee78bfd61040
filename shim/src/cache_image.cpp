#include "cache_image.hpp"

#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin::shim {
std::optional<CacheImage> CacheImage::load(const std::string& path) {
    auto bytes = read_file(path.c_str());
    if (!bytes) return std::nullopt;
    return from_bytes(std::move(*bytes));
}

std::optional<CacheImage> CacheImage::from_bytes(std::string bytes) {
    const ShimDbReader in(bytes);
    const auto header = read_shim_db_header(in);
    if (!header || !header->has_magic() || header->version != k_shim_db_version)
        return std::nullopt;
    // Table positions in 64 bits, so nothing wraps.
    const std::uint64_t size = bytes.size();
    const std::uint64_t entries_end =
        header->entry_table + std::uint64_t{k_shim_db_entry_size} * header->entry_count;
    if (entries_end > size || header->string_table > size || header->tool_table > size ||
        header->stamp_table > size)
        return std::nullopt;
    return CacheImage(std::move(bytes), *header);
}

std::optional<std::string_view> CacheImage::db_string(ShimDbText text) const {
    const auto found = read_shim_db_text(reader(), m_header.string_table, text);
    if (!found || !is_valid_utf8(*found)) return std::nullopt;
    return found;
}

std::optional<ShimDbEntry> CacheImage::lookup_entry(std::string_view key) const {
    std::uint32_t lo = 0, hi = m_header.entry_count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const auto entry = read_shim_db_entry(reader(), m_header, mid);
        if (!entry) return std::nullopt;
        const auto path = db_string(entry->path);
        if (!path) return std::nullopt;
        // string_view compares as unsigned bytes, a prefix first: the order of the table.
        const int order = path->compare(key);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid;
        } else {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> CacheImage::find_tool(const ShimDbEntry& entry,
                                                      std::string_view tool) const {
    for (std::uint32_t k = 0; k < entry.tool_count; ++k) {
        const auto record =
            read_shim_db_tool(reader(), m_header, std::uint64_t{entry.first_tool} + k);
        if (!record) return std::nullopt;
        const auto name = db_string(record->name);
        if (!name) return std::nullopt;
        if (*name == tool) return db_string(record->executable);
    }
    return std::nullopt;
}

}  // namespace zavlin::shim
