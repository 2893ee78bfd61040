#pragma once
// shim.db read whole into memory, and the launcher's lenient reads of it: any record or text
// that cannot be read counts as absent, and the caller decides what absence means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shimdb/layout.hpp"

namespace zavlin::shim {

class CacheImage {
public:
    // The file at `path` when it can be read and passes the header checks; nothing otherwise.
    static std::optional<CacheImage> load(const std::string& path);
    // The same checks on bytes already in memory.
    static std::optional<CacheImage> from_bytes(std::string bytes);

    // The text of a reference: nothing when it runs past the end or is not UTF-8.
    std::optional<std::string_view> db_string(ShimDbText text) const;
    // The header's command-line tool path, when readable.
    std::optional<std::string_view> cli_path() const { return db_string(m_header.cli_path); }
    // Binary search of the entry table for a directory text; nothing when not found or when
    // an entry met on the way has an unreadable path.
    std::optional<ShimDbEntry> lookup_entry(std::string_view key) const;
    // The executable recorded for `tool` in `entry` (first matching record wins).
    std::optional<std::string_view> find_tool(const ShimDbEntry& entry,
                                              std::string_view tool) const;
    // Stamp record `index` of the table, or nothing when it is not inside the file.
    std::optional<ShimDbStamp> stamp(std::uint64_t index) const {
        return read_shim_db_stamp(reader(), m_header, index);
    }

private:
    CacheImage(std::string bytes, const ShimDbHeader& header)
        : m_bytes(std::move(bytes)), m_header(header) {}
    ShimDbReader reader() const { return ShimDbReader(m_bytes); }

    std::string m_bytes;
    ShimDbHeader m_header;
};

}  // namespace zavlin::shim
