#pragma once
// shim.db, the resolution cache: the byte layout and the fixed-width records.
//
// Shared by the core (encoder, checking reader) and the launcher, which includes this header
// without linking the core: standard library only, no exceptions, no streams.
//
// Every number is little-endian. The parts follow one another with no padding; positions are
// byte offsets from the start of the file, except text offsets, which count from the start of
// the string table. The file ends exactly where the string table ends.
//
//   part          position               size
//   header        0                      64
//   entry table   64                     24 * N   (N = entry count)
//   tool table    64 + 24N               16 * T
//   stamp table   tool table + 16T       24 * S
//   string table  stamp table + 24S      sum of the stored text lengths
//
// Header (64 bytes). A text in it takes 6 bytes: u32 text offset, then u16 length.
//   0   4  magic "ZVLN"
//   4   1  format version, 2 (bytes 4..7 read together as the u32 2); format 1, whose 48-byte
//          header named no homes, is refused
//   5   3  reserved, 0
//   8   u32 entry count N
//   12  u32 entry table offset (64)
//   16  u32 tool table offset
//   20  u32 stamp table offset
//   24  u32 string table offset
//   28  u32 generation: Unix seconds of the rebuild, low 32 bits, 0 at or before 1970
//   32  text: CLI path (offset always 0, the CLI path is stored first)
//   38  text: the zavlin home the cache was built for, as written
//   44  text: the same, its real path
//   50  text: the user's home folder ($HOME) where resolution stopped, as written
//   56  text: the same, its real path
//   62  2  reserved, 0
// The entries answer only for the homes of the header: a launcher under other ones resolves
// afresh. Each real path is the written text again when it could not be resolved.
//
// Entry (24 bytes), one per directory, sorted bytewise by path; "" holds the global defaults.
// Its tool records are a run inside the tool table that starts where the previous entry's run
// ended (likewise its stamp records), so no entry reaches outside its table.
//   0   u32 path: text offset        4   u16 path: length
//   6   u16 tool count               8   u32 first tool (record index, not bytes)
//   12  u16 stamp count              14  u16 reserved
//   16  u32 first stamp (record index)   20  u32 reserved
//
// Tool (16 bytes): a command name and the executable it runs. Note the executable's length
// comes before its offset.
//   0   u32 name: text offset        4   u16 name: length
//   6   u16 executable: length       8   u32 executable: text offset
//   12  u32 reserved
//
// Stamp (24 bytes): a watched file; time and size both 0 record a file that did not exist, and
// the size 2^64 - 1 (k_shim_db_unread_size, no file's size) a file that was there but could not
// be read, which a check therefore always sees as changed.
//   0   u32 path: text offset        4   u16 path: length      6  u16 reserved
//   8   u64 modification time, nanoseconds since 1970 (saturating)
//   16  u64 size in bytes
//
// Texts are UTF-8 without terminator, at most 65,535 bytes, each distinct text stored once; no
// two distinct texts overlap, so the distinct texts of a file together fit in its string table.
// The CLI path comes first, then the four homes, then each entry's texts at their first use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zavlin {

inline constexpr std::string_view k_shim_db_magic = "ZVLN";
inline constexpr std::uint8_t k_shim_db_version = 2;
inline constexpr std::uint32_t k_shim_db_header_size = 64;
inline constexpr std::uint32_t k_shim_db_generation_offset = 28;
inline constexpr std::uint32_t k_shim_db_entry_size = 24;
inline constexpr std::uint32_t k_shim_db_tool_size = 16;
inline constexpr std::uint32_t k_shim_db_stamp_size = 24;
inline constexpr std::size_t k_shim_db_max_text = 65535;
// The size a stamp records for a file that was there but could not be read: a file's size is a
// signed 64-bit count, so no file ever has it.
inline constexpr std::uint64_t k_shim_db_unread_size = UINT64_MAX;

// Bounds-checked little-endian reads over a borrowed byte buffer; a read that does not lie
// wholly inside the buffer gives nothing.
class ShimDbReader {
public:
    explicit ShimDbReader(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }

    // True when [pos, pos + len) lies inside the buffer; never overflows.
    bool contains(std::uint64_t pos, std::uint64_t len) const {
        return pos <= m_bytes.size() && len <= m_bytes.size() - pos;
    }

    std::optional<std::string_view> slice(std::uint64_t pos, std::uint64_t len) const {
        if (!contains(pos, len)) return std::nullopt;
        return m_bytes.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(len));
    }

    std::optional<std::uint8_t> u8(std::uint64_t pos) const { return little<std::uint8_t>(pos); }
    std::optional<std::uint16_t> u16(std::uint64_t pos) const { return little<std::uint16_t>(pos); }
    std::optional<std::uint32_t> u32(std::uint64_t pos) const { return little<std::uint32_t>(pos); }
    std::optional<std::uint64_t> u64(std::uint64_t pos) const { return little<std::uint64_t>(pos); }

private:
    template <class T>
    std::optional<T> little(std::uint64_t pos) const {
        if (!contains(pos, sizeof(T))) return std::nullopt;
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            const auto byte =
                static_cast<unsigned char>(m_bytes[static_cast<std::size_t>(pos) + i]);
            value = static_cast<T>(value | static_cast<T>(static_cast<T>(byte) << (8 * i)));
        }
        return value;
    }

    std::string_view m_bytes;
};

// A text reference: offset from the start of the string table and length in bytes.
struct ShimDbText {
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
};

struct ShimDbHeader {
    std::array<char, 4> magic{};
    std::uint8_t version = 0;
    std::uint32_t entry_count = 0;
    std::uint32_t entry_table = 0;
    std::uint32_t tool_table = 0;
    std::uint32_t stamp_table = 0;
    std::uint32_t string_table = 0;
    std::uint32_t generation = 0;
    ShimDbText cli_path;
    ShimDbText zavlin_home, zavlin_home_real;
    ShimDbText user_home, user_home_real;

    bool has_magic() const {
        return std::string_view(magic.data(), magic.size()) == k_shim_db_magic;
    }
    // Whole records between the tool table and the stamp table (0 when they are out of order).
    std::uint64_t tool_records() const {
        return stamp_table < tool_table ? 0 : (stamp_table - tool_table) / k_shim_db_tool_size;
    }
    // Whole records between the stamp table and the string table.
    std::uint64_t stamp_records() const {
        return string_table < stamp_table ? 0 : (string_table - stamp_table) / k_shim_db_stamp_size;
    }
};

// True when the run of `count` records from `first` lies inside a table of `records` records.
inline bool shim_db_run_fits(std::uint32_t first, std::uint16_t count, std::uint64_t records) {
    return std::uint64_t{first} + count <= records;
}

struct ShimDbEntry {
    ShimDbText path;
    std::uint16_t tool_count = 0;
    std::uint32_t first_tool = 0;
    std::uint16_t stamp_count = 0;
    std::uint32_t first_stamp = 0;
};

struct ShimDbTool {
    ShimDbText name;
    ShimDbText executable;
};

struct ShimDbStamp {
    ShimDbText path;
    std::uint64_t mtime_ns = 0;
    std::uint64_t size = 0;
};

// ---- Reading. Each record read gives nothing unless the whole record lies inside the buffer.

// The header fields as stored; nothing when the buffer is shorter than the header. Magic and
// version are returned, not checked.
inline std::optional<ShimDbHeader> read_shim_db_header(const ShimDbReader& in) {
    if (!in.contains(0, k_shim_db_header_size)) return std::nullopt;
    ShimDbHeader h;
    for (std::size_t i = 0; i < h.magic.size(); ++i) h.magic[i] = static_cast<char>(*in.u8(i));
    h.version = *in.u8(4);
    h.entry_count = *in.u32(8);
    h.entry_table = *in.u32(12);
    h.tool_table = *in.u32(16);
    h.stamp_table = *in.u32(20);
    h.string_table = *in.u32(24);
    h.generation = *in.u32(k_shim_db_generation_offset);
    const auto text_at = [&](std::uint64_t at) { return ShimDbText{*in.u32(at), *in.u16(at + 4)}; };
    h.cli_path = text_at(32);
    h.zavlin_home = text_at(38);
    h.zavlin_home_real = text_at(44);
    h.user_home = text_at(50);
    h.user_home_real = text_at(56);
    return h;
}

// Entry `index` of the entry table.
inline std::optional<ShimDbEntry> read_shim_db_entry(const ShimDbReader& in, const ShimDbHeader& h,
                                                     std::uint64_t index) {
    const std::uint64_t at = h.entry_table + std::uint64_t{k_shim_db_entry_size} * index;
    if (!in.contains(at, k_shim_db_entry_size)) return std::nullopt;
    ShimDbEntry e;
    e.path = {*in.u32(at), *in.u16(at + 4)};
    e.tool_count = *in.u16(at + 6);
    e.first_tool = *in.u32(at + 8);
    e.stamp_count = *in.u16(at + 12);
    e.first_stamp = *in.u32(at + 16);
    return e;
}

// Tool record `index` of the tool table (an entry's first tool plus k).
inline std::optional<ShimDbTool> read_shim_db_tool(const ShimDbReader& in, const ShimDbHeader& h,
                                                   std::uint64_t index) {
    const std::uint64_t at = h.tool_table + std::uint64_t{k_shim_db_tool_size} * index;
    if (!in.contains(at, k_shim_db_tool_size)) return std::nullopt;
    ShimDbTool t;
    t.name = {*in.u32(at), *in.u16(at + 4)};
    t.executable = {*in.u32(at + 8), *in.u16(at + 6)};
    return t;
}

// Stamp record `index` of the stamp table (an entry's first stamp plus k).
inline std::optional<ShimDbStamp> read_shim_db_stamp(const ShimDbReader& in, const ShimDbHeader& h,
                                                     std::uint64_t index) {
    const std::uint64_t at = h.stamp_table + std::uint64_t{k_shim_db_stamp_size} * index;
    if (!in.contains(at, k_shim_db_stamp_size)) return std::nullopt;
    ShimDbStamp s;
    s.path = {*in.u32(at), *in.u16(at + 4)};
    s.mtime_ns = *in.u64(at + 8);
    s.size = *in.u64(at + 16);
    return s;
}

// The bytes of a text reference; nothing when they run past the end. UTF-8 is not checked.
inline std::optional<std::string_view> read_shim_db_text(const ShimDbReader& in,
                                                         std::uint32_t string_table,
                                                         ShimDbText text) {
    return in.slice(std::uint64_t{string_table} + text.offset, text.length);
}

// ---- Writing: each call appends one record's bytes to `out`.

namespace shim_db_detail {
template <class T>
void put(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}
inline void put_zeros(std::string& out, std::size_t count) {
    out.append(count, '\0');
}
}  // namespace shim_db_detail

inline void append_shim_db_header(std::string& out, const ShimDbHeader& h) {
    using namespace shim_db_detail;
    out.append(h.magic.data(), h.magic.size());
    put<std::uint8_t>(out, h.version);
    put_zeros(out, 3);
    put(out, h.entry_count);
    put(out, h.entry_table);
    put(out, h.tool_table);
    put(out, h.stamp_table);
    put(out, h.string_table);
    put(out, h.generation);
    for (const ShimDbText& text :
         {h.cli_path, h.zavlin_home, h.zavlin_home_real, h.user_home, h.user_home_real}) {
        put(out, text.offset);
        put(out, text.length);
    }
    put_zeros(out, 2);
}

inline void append_shim_db_entry(std::string& out, const ShimDbEntry& e) {
    using namespace shim_db_detail;
    put(out, e.path.offset);
    put(out, e.path.length);
    put(out, e.tool_count);
    put(out, e.first_tool);
    put(out, e.stamp_count);
    put_zeros(out, 2);
    put(out, e.first_stamp);
    put_zeros(out, 4);
}

inline void append_shim_db_tool(std::string& out, const ShimDbTool& t) {
    using namespace shim_db_detail;
    put(out, t.name.offset);
    put(out, t.name.length);
    put(out, t.executable.length);
    put(out, t.executable.offset);
    put_zeros(out, 4);
}

inline void append_shim_db_stamp(std::string& out, const ShimDbStamp& s) {
    using namespace shim_db_detail;
    put(out, s.path.offset);
    put(out, s.path.length);
    put_zeros(out, 2);
    put(out, s.mtime_ns);
    put(out, s.size);
}

}  // namespace zavlin
