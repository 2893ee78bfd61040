/*
 * Loads shim.db into memory and answers the launcher's queries on it, treating any unreadable
 * record or text as absent. from_bytes checks the header and table bounds once, before a
 * CacheImage exists. lookup_entry binary-searches the entry table by path. runs_are_sound checks
 * an entry's tool and stamp runs against its neighbours. find_tool and stamps walk those runs, and
 * entry_text caps the text one entry may read at the string table's size.
 */
#include "cache_image.hpp"

#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin::shim {

std::optional<CacheImage> CacheImage::load(const std::string& path) {
    // The read is capped at k_store_limit; a failed or refused read yields nothing, not an error.
    auto bytes = read_file(path.c_str(), {.max_bytes = k_store_limit});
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
    // For example, an entry_count near 2^32 times the entry size would wrap in 32 bits and could
    // pass the size check with a bogus end.
    const std::uint64_t entries_end =
        header->entry_table + std::uint64_t{k_shim_db_entry_size} * header->entry_count;
    // Only the entry table's end is checked here; the other tables are checked only for where they
    // start.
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

std::optional<BuiltFor> CacheImage::built_for() const {
    const auto zavlin_home = db_string(m_header.zavlin_home);
    const auto zavlin_home_real = db_string(m_header.zavlin_home_real);
    const auto user_home = db_string(m_header.user_home);
    const auto user_home_real = db_string(m_header.user_home_real);
    // One unreadable home discards all four, so callers never see a partial BuiltFor.
    if (!zavlin_home || !zavlin_home_real || !user_home || !user_home_real) return std::nullopt;
    return BuiltFor{*zavlin_home, *zavlin_home_real, *user_home, *user_home_real};
}

std::optional<std::string_view> CacheImage::entry_text(ShimDbText text,
                                                       std::uint64_t& text_bytes) const {
    // Distinct texts never overlap, so one entry's cannot add up to more than the table.
    text_bytes += text.length;
    // from_bytes guaranteed string_table <= size, so this subtraction cannot wrap. For example,
    // with a 1000-byte file and the string table at 600, texts of 300 and then 150 bytes total
    // 450, which is over 400, so the second text fails.
    if (text_bytes > m_bytes.size() - m_header.string_table) return std::nullopt;
    return db_string(text);
}

std::optional<FoundEntry> CacheImage::lookup_entry(std::string_view key) const {
    // hi is exclusive. lo + (hi - lo) / 2 stays below hi without overflowing.
    std::uint32_t lo = 0, hi = m_header.entry_count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const auto entry = read_shim_db_entry(reader(), m_header, mid);
        // A bad entry on the search path ends the whole lookup, since skipping it would break the
        // ordering the search relies on.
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
            return FoundEntry{*entry, mid};
        }
    }
    return std::nullopt;
}

bool CacheImage::runs_are_sound(const FoundEntry& found) const {
    const ShimDbEntry& entry = found.record;
    if (!shim_db_run_fits(entry.first_tool, entry.tool_count, m_header.tool_records()) ||
        !shim_db_run_fits(entry.first_stamp, entry.stamp_count, m_header.stamp_records()))
        return false;
    // The runs before and after: the first entry's start at 0, the last entry's end with
    // their tables.
    std::uint64_t tools_before = 0, stamps_before = 0;
    // The first entry has no predecessor, so its runs must start at 0.
    if (found.index > 0) {
        const auto previous = read_shim_db_entry(reader(), m_header, found.index - 1);
        if (!previous) return false;
        // Summed in 64 bits, so first_tool + tool_count near the u32 limit cannot wrap. For
        // example, if the previous entry has first_tool 4 and tool_count 2, this entry must start
        // at 6. If the next entry starts at 9, this entry's tool_count must be 3.
        tools_before = std::uint64_t{previous->first_tool} + previous->tool_count;
        stamps_before = std::uint64_t{previous->first_stamp} + previous->stamp_count;
    }
    std::uint64_t tools_after = m_header.tool_records(), stamps_after = m_header.stamp_records();
    if (found.index + 1 < m_header.entry_count) {
        const auto next = read_shim_db_entry(reader(), m_header, found.index + 1);
        if (!next) return false;
        tools_after = next->first_tool;
        stamps_after = next->first_stamp;
    }
    return entry.first_tool == tools_before && entry.first_stamp == stamps_before &&
           std::uint64_t{entry.first_tool} + entry.tool_count == tools_after &&
           std::uint64_t{entry.first_stamp} + entry.stamp_count == stamps_after;
}

std::optional<std::string_view> CacheImage::find_tool(const ShimDbEntry& entry,
                                                      std::string_view tool) const {
    std::uint64_t text_bytes = 0;
    // Records are fetched by absolute index first_tool + k, and the loop returns at the first
    // matching name.
    for (std::uint32_t k = 0; k < entry.tool_count; ++k) {
        const auto record =
            read_shim_db_tool(reader(), m_header, std::uint64_t{entry.first_tool} + k);
        if (!record) return std::nullopt;
        const auto name = entry_text(record->name, text_bytes);
        if (!name) return std::nullopt;
        // The executable is read through db_string, not entry_text, so its length is not counted
        // in text_bytes.
        if (*name == tool) return db_string(record->executable);
    }
    return std::nullopt;
}

std::optional<std::vector<Stamp>> CacheImage::stamps(const ShimDbEntry& entry) const {
    std::vector<Stamp> out;
    // The capacity comes from the stored count, which runs_are_sound bounds by the stamp table's
    // record count.
    out.reserve(entry.stamp_count);
    std::uint64_t text_bytes = 0;
    for (std::uint32_t k = 0; k < entry.stamp_count; ++k) {
        const auto record =
            read_shim_db_stamp(reader(), m_header, std::uint64_t{entry.first_stamp} + k);
        if (!record) return std::nullopt;
        const auto path = entry_text(record->path, text_bytes);
        if (!path) return std::nullopt;
        out.push_back({*path, record->mtime_ns, record->size});
    }
    return out;
}

}  // namespace zavlin::shim
