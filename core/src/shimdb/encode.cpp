#include "shimdb/encode.hpp"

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
                           std::string_view cli_path) {
    // The CLI path goes first, so its offset is 0.
    StringInterner strings;
    const ShimDbText cli = intern_string(strings, cli_path);

    // Records in entry order; each entry's tools and stamps continue the previous runs.
    std::size_t tool_count = 0, stamp_count = 0;
    for (const auto& [dir, entry] : entries) {
        tool_count += entry.tools.size();
        stamp_count += entry.stamps.size();
    }
    std::string entry_table, tool_table, stamp_table;
    entry_table.reserve(k_shim_db_entry_size * entries.size());
    tool_table.reserve(k_shim_db_tool_size * tool_count);
    stamp_table.reserve(k_shim_db_stamp_size * stamp_count);
    std::uint32_t tools_written = 0, stamps_written = 0;
    for (const auto& [dir, entry] : entries) {
        ShimDbEntry record;
        record.path = intern_string(strings, dir);
        record.first_tool = tools_written;
        record.first_stamp = stamps_written;
        for (const ShimTool& tool : entry.tools) {
            ShimDbTool t;
            t.name = intern_string(strings, tool.command);
            t.executable = intern_path(strings, tool.executable);
            append_shim_db_tool(tool_table, t);
            ++tools_written;
        }
        for (const ShimStamp& stamp : entry.stamps) {
            append_shim_db_stamp(stamp_table,
                                 {intern_path(strings, stamp.path), stamp.mtime_ns, stamp.size});
            ++stamps_written;
        }
        record.tool_count = static_cast<std::uint16_t>(entry.tools.size());
        record.stamp_count = static_cast<std::uint16_t>(entry.stamps.size());
        append_shim_db_entry(entry_table, record);
    }

    // Table positions follow from the table lengths.
    ShimDbHeader header;
    for (std::size_t i = 0; i < header.magic.size(); ++i) header.magic[i] = k_shim_db_magic[i];
    header.version = k_shim_db_version;
    header.entry_count = static_cast<std::uint32_t>(entries.size());
    header.entry_table = k_shim_db_header_size;
    header.tool_table = header.entry_table + static_cast<std::uint32_t>(entry_table.size());
    header.stamp_table = header.tool_table + static_cast<std::uint32_t>(tool_table.size());
    header.string_table = header.stamp_table + static_cast<std::uint32_t>(stamp_table.size());
    header.generation = generation;
    header.cli_path = cli;

    // One buffer sized for the whole file.
    std::string out;
    out.reserve(header.string_table + strings.bytes.size());
    append_shim_db_header(out, header);
    out += entry_table;
    out += tool_table;
    out += stamp_table;
    out += strings.bytes;
    return out;
}

}  // namespace zavlin
