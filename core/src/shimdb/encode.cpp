#include "shimdb/encode.hpp"

#include <algorithm>

#include "shimdb/layout.hpp"
#include "shimdb/string_interner.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace {

// The reference of a path's bytes, with invalid UTF-8 replaced; a copy is made only to replace.
ShimDbText intern_path(StringInterner& strings, std::string_view bytes) {
    if (is_valid_utf8(bytes)) return intern_string(strings, bytes);
    return intern_string(strings, utf8_lossy(bytes));
}

}  // namespace

std::uint32_t shim_db_generation(std::int64_t unix_seconds) {
    if (unix_seconds <= 0) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(unix_seconds) & 0xFFFFFFFFu);
}

std::string encode_shim_db(const ShimEntryMap& entries, std::uint32_t generation,
                           std::string_view cli_path, const ShimDbHomes& homes) {
    // The record counts fix where each table starts; the texts' lengths bound the string table.
    std::size_t tool_count = 0, stamp_count = 0;
    std::size_t text_bytes = cli_path.size() + homes.zavlin_home.size() +
                             homes.zavlin_home_real.size() + homes.user_home.size() +
                             homes.user_home_real.size();
    for (const auto& [dir, entry] : entries) {
        tool_count += entry.tools.size();
        stamp_count += entry.stamps.size();
        text_bytes += dir.size();
        for (const ShimTool& tool : entry.tools)
            text_bytes += tool.command.size() + tool.executable.size();
        for (const ShimStamp& stamp : entry.stamps) text_bytes += stamp.path.size();
    }
    ShimDbHeader header;
    for (std::size_t i = 0; i < header.magic.size(); ++i) header.magic[i] = k_shim_db_magic[i];
    header.version = k_shim_db_version;
    header.entry_count = static_cast<std::uint32_t>(entries.size());
    header.entry_table = k_shim_db_header_size;
    header.tool_table = header.entry_table + k_shim_db_entry_size * header.entry_count;
    header.stamp_table =
        header.tool_table + k_shim_db_tool_size * static_cast<std::uint32_t>(tool_count);
    header.string_table =
        header.stamp_table + k_shim_db_stamp_size * static_cast<std::uint32_t>(stamp_count);
    header.generation = generation;

    // The whole file is written in one buffer: the header and the record tables, each record
    // put in its place as it is made, then the string table behind them. Memory is only
    // touched where bytes land, so the generous reservation costs nothing.
    StringInterner strings;
    strings.bytes.reserve(header.string_table + text_bytes);
    strings.bytes.resize(header.string_table);
    strings.base = header.string_table;
    std::string record;
    const auto put = [&](std::size_t at) {
        std::copy(record.begin(), record.end(),
                  strings.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        record.clear();
    };

    // The CLI path goes first, so its offset is 0; the homes follow.
    header.cli_path = intern_string(strings, cli_path);
    header.zavlin_home = intern_path(strings, homes.zavlin_home);
    header.zavlin_home_real = intern_path(strings, homes.zavlin_home_real);
    header.user_home = intern_path(strings, homes.user_home);
    header.user_home_real = intern_path(strings, homes.user_home_real);
    append_shim_db_header(record, header);
    put(0);

    // Records in entry order; each entry's tools and stamps continue the previous runs.
    std::uint32_t entries_written = 0, tools_written = 0, stamps_written = 0;
    for (const auto& [dir, entry] : entries) {
        ShimDbEntry e;
        e.path = intern_string(strings, dir);
        e.first_tool = tools_written;
        e.first_stamp = stamps_written;
        for (const ShimTool& tool : entry.tools) {
            const ShimDbTool t{intern_string(strings, tool.command),
                               intern_path(strings, tool.executable)};
            append_shim_db_tool(record, t);
            put(header.tool_table + std::size_t{k_shim_db_tool_size} * tools_written++);
        }
        for (const ShimStamp& stamp : entry.stamps) {
            append_shim_db_stamp(record,
                                 {intern_path(strings, stamp.path), stamp.mtime_ns, stamp.size});
            put(header.stamp_table + std::size_t{k_shim_db_stamp_size} * stamps_written++);
        }
        e.tool_count = static_cast<std::uint16_t>(entry.tools.size());
        e.stamp_count = static_cast<std::uint16_t>(entry.stamps.size());
        append_shim_db_entry(record, e);
        put(header.entry_table + std::size_t{k_shim_db_entry_size} * entries_written++);
    }
    return std::move(strings.bytes);
}

bool same_shim_db_apart_from_generation(std::string_view a, std::string_view b) {
    constexpr std::size_t k_after = k_shim_db_generation_offset + 4;
    if (a.size() != b.size() || a.size() < k_after) return false;
    return a.substr(0, k_shim_db_generation_offset) == b.substr(0, k_shim_db_generation_offset) &&
           a.substr(k_after) == b.substr(k_after);
}

}  // namespace zavlin
