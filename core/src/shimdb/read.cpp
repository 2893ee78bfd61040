#include "shimdb/read.hpp"

#include <fmt/format.h>

#include "shimdb/layout.hpp"
#include "util/read_file.hpp"
#include "util/utf8.hpp"

namespace zavlin {
namespace fs = std::filesystem;

namespace {

Result<std::string> text_of(std::string_view bytes, const ShimDbHeader& header, ShimDbText text) {
    return shim_db_string(bytes, header.string_table, text.offset, text.length);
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
    if (!found) return CoreError::ShimDbCorrupt{"shim.db is corrupt: string out of range"};
    if (!is_valid_utf8(*found))
        return CoreError::ShimDbCorrupt{"shim.db is corrupt: string is not UTF-8"};
    return std::string(*found);
}

Result<DecodedShimDb> decode_shim_db(std::string_view bytes) {
    const ShimDbReader in(bytes);

    // Header: length and magic, then the version byte (bytes 5 to 7 are not examined).
    const auto header = read_shim_db_header(in);
    if (!header || !header->has_magic()) return shim_db_corrupt("bad magic");
    if (header->version != k_shim_db_version)
        return shim_db_corrupt(
            fmt::format("format version {}, expected {}", header->version, k_shim_db_version));
    const std::uint64_t entries_end =
        header->entry_table + std::uint64_t{k_shim_db_entry_size} * header->entry_count;
    if (header->string_table > bytes.size() || entries_end > bytes.size())
        return shim_db_corrupt("offsets point past the end of the file");

    DecodedShimDb db;
    db.generation = header->generation;
    db.entries.reserve(header->entry_count);
    for (std::uint32_t i = 0; i < header->entry_count; ++i) {
        const auto record = read_shim_db_entry(in, *header, i);
        if (!record) return shim_db_corrupt(fmt::format("entry {} lies outside the file", i));
        DecodedShimEntry entry;
        auto path = text_of(bytes, *header, record->path);
        if (!path) return std::move(path).error();
        entry.path = std::move(*path);

        // Tool and stamp records are checked one by one: the header check above does not
        // bound the tool and stamp tables, and a record index may point anywhere.
        for (std::uint32_t k = 0; k < record->tool_count; ++k) {
            const std::uint64_t index = std::uint64_t{record->first_tool} + k;
            const auto tool = read_shim_db_tool(in, *header, index);
            if (!tool)
                return shim_db_corrupt(fmt::format("tool record {} lies outside the file", index));
            auto command = text_of(bytes, *header, tool->name);
            if (!command) return std::move(command).error();
            auto executable = text_of(bytes, *header, tool->executable);
            if (!executable) return std::move(executable).error();
            entry.tools.push_back({std::move(*command), std::move(*executable)});
        }
        for (std::uint32_t k = 0; k < record->stamp_count; ++k) {
            const std::uint64_t index = std::uint64_t{record->first_stamp} + k;
            const auto stamp = read_shim_db_stamp(in, *header, index);
            if (!stamp)
                return shim_db_corrupt(fmt::format("stamp record {} lies outside the file", index));
            auto stamp_path = text_of(bytes, *header, stamp->path);
            if (!stamp_path) return std::move(stamp_path).error();
            entry.stamps.push_back({std::move(*stamp_path), stamp->mtime_ns, stamp->size});
        }
        db.entries.push_back(std::move(entry));
    }

    auto cli = text_of(bytes, *header, header->cli_path);
    if (!cli) return std::move(cli).error();
    db.cli_path = std::move(*cli);
    return db;
}

Result<DecodedShimDb> read_shim_db(const fs::path& path) {
    auto bytes = must_read_file(path);
    if (!bytes) return io_error_at(path, std::move(bytes).error());
    return decode_shim_db(*bytes);
}

}  // namespace zavlin
