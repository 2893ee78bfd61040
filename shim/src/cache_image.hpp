#pragma once
// shim.db read whole into memory, and the launcher's lenient reads of it: any record or text
// that cannot be read counts as absent, and the caller decides what absence means.
//
// However the file was damaged or crafted, one call's work stays bounded by the file's size: an
// entry is used only when its runs of tool and stamp records lie inside their tables and meet the
// runs of its neighbours, and the texts one entry reads must together fit in the string table
// (the writer guarantees all of it).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shimdb/layout.hpp"

namespace zavlin::shim {

// An entry found by the search, and where it stands in the entry table.
struct FoundEntry {
    ShimDbEntry record;
    std::uint32_t index = 0;
};

// A watched file as recorded.
struct Stamp {
    std::string_view path;
    std::uint64_t mtime_ns = 0;
    std::uint64_t size = 0;
};

// The homes a cache was built for, each as written and as its real path.
struct BuiltFor {
    std::string_view zavlin_home, zavlin_home_real;
    std::string_view user_home, user_home_real;
};

class CacheImage {
public:
    // The file at `path` when it can be read (a regular file within the one reader's limit) and
    // passes the header checks; nothing otherwise.
    static std::optional<CacheImage> load(const std::string& path);
    // The same checks on bytes already in memory.
    static std::optional<CacheImage> from_bytes(std::string bytes);

    // The text of a reference: nothing when it runs past the end or is not UTF-8.
    std::optional<std::string_view> db_string(ShimDbText text) const;
    // The header's command-line tool path, when readable.
    std::optional<std::string_view> cli_path() const { return db_string(m_header.cli_path); }
    // The header's homes; nothing when one of them cannot be read.
    std::optional<BuiltFor> built_for() const;
    // Binary search of the entry table for a directory text; nothing when not found or when
    // an entry met on the way has an unreadable path.
    std::optional<FoundEntry> lookup_entry(std::string_view key) const;
    // True when the entry's tool and stamp runs lie inside their tables and begin where the
    // previous entry's end and end where the next entry's begin: a damaged index cannot borrow
    // another folder's answer.
    bool runs_are_sound(const FoundEntry& entry) const;
    // The executable recorded for `tool` in `entry` (first matching record wins).
    std::optional<std::string_view> find_tool(const ShimDbEntry& entry,
                                              std::string_view tool) const;
    // The entry's stamps in order; nothing when a record or its path cannot be read, or the
    // paths together outgrow the string table.
    std::optional<std::vector<Stamp>> stamps(const ShimDbEntry& entry) const;

private:
    CacheImage(std::string bytes, const ShimDbHeader& header)
        : m_bytes(std::move(bytes)), m_header(header) {}
    ShimDbReader reader() const { return ShimDbReader(m_bytes); }
    // db_string of one of an entry's texts, counting it into `text_bytes`, the bytes read for
    // the entry so far; nothing once they outgrow the string table.
    std::optional<std::string_view> entry_text(ShimDbText text, std::uint64_t& text_bytes) const;

    std::string m_bytes;
    ShimDbHeader m_header;
};

}  // namespace zavlin::shim
