#include "shimdb/read.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "error/try.hpp"
#include "shimdb/layout.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

CoreError string_out_of_range() {
    return CoreError::ShimDbCorrupt{"shim.db is corrupt: string out of range"};
}

CoreError string_not_utf8() {
    return CoreError::ShimDbCorrupt{"shim.db is corrupt: string is not UTF-8"};
}

// The texts of one image, each distinct reference checked once. Distinct texts never overlap in
// a written file, so checking costs at most one pass over the string table.
class TextReader {
public:
    TextReader(std::string_view bytes, std::uint32_t string_table)
        : m_in(bytes),
          m_string_table(string_table),
          m_table_size(bytes.size() - std::min<std::size_t>(string_table, bytes.size())) {}

    Result<std::string_view> read(ShimDbText text) {
        const auto found = read_shim_db_text(m_in, m_string_table, text);
        if (!found) return string_out_of_range();
        const std::uint64_t key = (std::uint64_t{text.offset} << 16) | text.length;
        if (m_checked.insert(key).second) {
            m_checked_bytes += text.length;
            if (m_checked_bytes > m_table_size) return shim_db_corrupt("texts overlap");
            if (!is_valid_utf8(*found)) return string_not_utf8();
        }
        return *found;
    }

private:
    ShimDbReader m_in;
    std::uint32_t m_string_table;
    std::uint64_t m_table_size;
    std::unordered_set<std::uint64_t> m_checked;
    std::uint64_t m_checked_bytes = 0;
};

// One of the two record tables, as far as the entries have used it.
template <class Record>
struct RecordTable {
    std::string_view kind;  // "tool" or "stamp"
    std::optional<Record> (*read)(const ShimDbReader&, const ShimDbHeader&, std::uint64_t);
    std::uint64_t records;   // whole records between this table and the next part
    std::uint64_t next = 0;  // where the next entry's run must start
};

// An entry's run of `count` records from `first`, each inside the file and its table, each
// handed to `decode`; the run must start where the previous entry's ended.
template <class Record, class Decode>
Result<void> read_run(const ShimDbReader& in, const ShimDbHeader& header,
                      RecordTable<Record>& table, std::uint32_t entry, std::uint32_t first,
                      std::uint16_t count, Decode&& decode) {
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint64_t index = std::uint64_t{first} + k;
        const auto record = table.read(in, header, index);
        if (!record)
            return shim_db_corrupt(
                fmt::format("{} record {} lies outside the file", table.kind, index));
        if (index >= table.records)
            return shim_db_corrupt(fmt::format("{} record {} lies outside the {} table", table.kind,
                                               index, table.kind));
        ZV_TRY(decode(*record));
    }
    if (first != table.next)
        return shim_db_corrupt(
            fmt::format("the {} records of entry {} do not follow those of the entry before it",
                        table.kind, entry));
    table.next += count;
    return {};
}

}  // namespace

CoreError shim_db_corrupt(std::string_view detail) {
    return CoreError::ShimDbCorrupt{
        fmt::format("shim.db is corrupt: {}. Run `zv rehash` to rebuild it.", detail)};
}

std::uint32_t shim_db_u32(std::string_view bytes, std::uint64_t pos) {
    return ShimDbReader(bytes).u32(pos).value_or(0);
}

Result<std::string> shim_db_string(std::string_view bytes, std::uint32_t string_table,
                                   std::uint32_t offset, std::uint16_t length) {
    const auto found = read_shim_db_text(ShimDbReader(bytes), string_table, {offset, length});
    if (!found) return string_out_of_range();
    if (!is_valid_utf8(*found)) return string_not_utf8();
    return std::string(*found);
}

Result<DecodedShimDb> decode_shim_db(std::string bytes) {
    DecodedShimDb db;
    db.image = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view file = *db.image;
    const ShimDbReader in(file);

    // Header: magic and version byte first (bytes 5 to 7 are not examined), so that a file of
    // another format is named as such whatever the length of its header; then the whole header.
    const auto magic = in.slice(0, k_shim_db_magic.size());
    const auto version = in.u8(4);
    if (!magic || *magic != k_shim_db_magic || !version) return shim_db_corrupt("bad magic");
    if (*version != k_shim_db_version)
        return shim_db_corrupt(
            fmt::format("format version {}, expected {}", *version, k_shim_db_version));
    const auto header = read_shim_db_header(in);
    if (!header) return shim_db_corrupt("bad magic");
    const std::uint64_t entries_end =
        header->entry_table + std::uint64_t{k_shim_db_entry_size} * header->entry_count;
    if (header->string_table > file.size() || entries_end > file.size())
        return shim_db_corrupt("offsets point past the end of the file");

    // Entries in file order. Tool and stamp records are checked one by one: the header check
    // above does not bound the tool and stamp tables, and a record index may point anywhere.
    TextReader texts(file, header->string_table);
    RecordTable<ShimDbTool> tools{"tool", read_shim_db_tool, header->tool_records()};
    RecordTable<ShimDbStamp> stamps{"stamp", read_shim_db_stamp, header->stamp_records()};
    db.generation = header->generation;
    db.entries.reserve(header->entry_count);
    for (std::uint32_t i = 0; i < header->entry_count; ++i) {
        const auto record = read_shim_db_entry(in, *header, i);
        if (!record) return shim_db_corrupt(fmt::format("entry {} lies outside the file", i));
        auto path = texts.read(record->path);
        if (!path) return std::move(path).error();
        DecodedShimEntry& entry = db.entries.emplace_back();
        entry.path = *path;

        ZV_TRY(read_run(in, *header, tools, i, record->first_tool, record->tool_count,
                        [&](const ShimDbTool& tool) -> Result<void> {
                            auto command = texts.read(tool.name);
                            if (!command) return std::move(command).error();
                            auto executable = texts.read(tool.executable);
                            if (!executable) return std::move(executable).error();
                            entry.tools.push_back({*command, *executable});
                            return {};
                        }));
        ZV_TRY(read_run(in, *header, stamps, i, record->first_stamp, record->stamp_count,
                        [&](const ShimDbStamp& stamp) -> Result<void> {
                            auto stamp_path = texts.read(stamp.path);
                            if (!stamp_path) return std::move(stamp_path).error();
                            entry.stamps.push_back({*stamp_path, stamp.mtime_ns, stamp.size});
                            return {};
                        }));
    }

    // The header's texts.
    const std::pair<ShimDbText, std::string_view*> header_texts[] = {
        {header->cli_path, &db.cli_path},
        {header->zavlin_home, &db.homes.zavlin_home},
        {header->zavlin_home_real, &db.homes.zavlin_home_real},
        {header->user_home, &db.homes.user_home},
        {header->user_home_real, &db.homes.user_home_real},
    };
    for (const auto& [reference, text] : header_texts) {
        auto found = texts.read(reference);
        if (!found) return std::move(found).error();
        *text = *found;
    }
    return db;
}

Result<DecodedShimDb> read_shim_db(const fs::path& path) {
    auto bytes = must_read_file(path);
    if (!bytes) return io_error_at(path, std::move(bytes).error());
    return decode_shim_db(std::move(*bytes));
}

}  // namespace zavlin
