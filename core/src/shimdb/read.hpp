#pragma once
// The core's checking reader of shim.db (layout in shimdb/layout.hpp). It never repairs or
// rewrites the file; every corruption is a CoreError::ShimDbCorrupt naming `zv rehash` as the fix.
//
// The work is bounded by the file's size, however it was crafted: every record of an entry lies
// in its table, the runs of the entries follow one another, and each distinct text is checked
// once, the distinct texts together fitting in the string table (the writer guarantees all
// three). Texts are views into the file's bytes, never copies, so texts that many records share
// cost nothing more.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"

namespace zavlin {

struct DecodedShimTool {
    std::string_view command;
    std::string_view executable;
};

struct DecodedShimStamp {
    std::string_view path;
    std::uint64_t mtime_ns = 0;
    std::uint64_t size = 0;
};

struct DecodedShimEntry {
    std::string_view path;
    std::vector<DecodedShimTool> tools;
    std::vector<DecodedShimStamp> stamps;
};

// The homes the cache was built for, each as written and as its real path.
struct DecodedShimHomes {
    std::string_view zavlin_home, zavlin_home_real;
    std::string_view user_home, user_home_real;
};

struct DecodedShimDb {
    std::shared_ptr<const std::string> image;  // the file's bytes, which every text views
    std::uint32_t generation = 0;
    std::string_view cli_path;
    DecodedShimHomes homes;
    std::vector<DecodedShimEntry> entries;  // in file order
};

// Reads the file at `path` whole and decodes it; CoreError::Io naming the file when it cannot be
// read (a missing file included), else the first corruption found by decode_shim_db.
Result<DecodedShimDb> read_shim_db(const std::filesystem::path& path);

// Decodes a file image, keeping it; CoreError::ShimDbCorrupt for a bad header, a table or record
// outside the image, a record outside its table, runs that do not follow one another, texts that
// overlap, a text out of range or not UTF-8. Never reads past the end of `bytes`.
Result<DecodedShimDb> decode_shim_db(std::string bytes);

// The little-endian u32 at `pos`; 0 when the four bytes do not lie inside `bytes`.
std::uint32_t shim_db_u32(std::string_view bytes, std::uint64_t pos);

// The text at string table offset + `offset`, `length` bytes long; CoreError::ShimDbCorrupt
// "shim.db is corrupt: string out of range" or "... string is not UTF-8".
Result<std::string> shim_db_string(std::string_view bytes, std::uint32_t string_table,
                                   std::uint32_t offset, std::uint16_t length);

// CoreError::ShimDbCorrupt "shim.db is corrupt: {detail}. Run `zv rehash` to rebuild it."
CoreError shim_db_corrupt(std::string_view detail);

}  // namespace zavlin
