#include "shimdb/read.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "shimdb/encode.hpp"
#include "shimdb/layout.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

std::string corrupt(std::string_view detail) {
    return "shim.db is corrupt: " + std::string(detail) + ". Run `zv rehash` to rebuild it.";
}

// Where the entry table starts: right behind the header.
constexpr std::uint32_t H = k_shim_db_header_size;

ShimDbHeader header_with(std::uint32_t n, std::uint32_t tools, std::uint32_t stamps,
                         std::uint32_t strings) {
    ShimDbHeader h;
    h.magic = {'Z', 'V', 'L', 'N'};
    h.version = k_shim_db_version;
    h.entry_count = n;
    h.entry_table = H;
    h.tool_table = tools;
    h.stamp_table = stamps;
    h.string_table = strings;
    return h;
}

std::string image_of(const ShimDbHeader& h) {
    std::string out;
    append_shim_db_header(out, h);
    return out;
}

// One entry "/p" with `tools` tool references and `stamps` stamp references starting at the given
// record indexes, and a string table "/p" + `extra`.
std::string one_entry(std::uint16_t tools, std::uint32_t first_tool, std::uint16_t stamps,
                      std::uint32_t first_stamp, std::string_view extra = "") {
    std::string out;
    append_shim_db_header(out, header_with(1, H + 24, H + 24, H + 24));
    append_shim_db_entry(out, {{0, 2}, tools, first_tool, stamps, first_stamp});
    out += "/p";
    out += extra;
    return out;
}

// `count` entries with the given paths' texts, each claiming `tools` tool records from index 0
// and `stamps` stamp records from index 0, over tables of `tool_records` and `stamp_records`
// records whose texts all point at `text_offset`/`text_length` (a text of `text_bytes` 'a's per
// record offset when `spread` is set, so that no two references are equal).
std::string crafted(std::uint32_t count, std::uint16_t tools, std::uint16_t stamps,
                    std::uint32_t tool_records, std::uint32_t stamp_records,
                    std::uint16_t text_length, bool spread) {
    const std::uint32_t tool_table = H + 24 * count;
    const std::uint32_t stamp_table = tool_table + 16 * tool_records;
    const std::uint32_t string_table = stamp_table + 24 * stamp_records;
    std::string out;
    append_shim_db_header(out, header_with(count, tool_table, stamp_table, string_table));
    for (std::uint32_t i = 0; i < count; ++i)
        append_shim_db_entry(out, {{0, 0}, tools, 0, stamps, 0});
    for (std::uint32_t k = 0; k < tool_records; ++k)
        append_shim_db_tool(out, {{spread ? k : 0, text_length}, {0, 0}});
    for (std::uint32_t k = 0; k < stamp_records; ++k)
        append_shim_db_stamp(out, {{spread ? k : 0, text_length}, 0, 0});
    out.append(text_length + (spread ? std::max(tool_records, stamp_records) : 0), 'a');
    return out;
}

const ShimDbHomes k_homes{"/h", "/h", "/home/ada", "/home/ada"};

ShimEntryMap sample_entries() {
    ShimEntryMap entries;
    entries[""] = {{{"node", "/h/runtimes/node/20.1.0/bin/node"}}, {{"/h/config.json", 0, 0}}};
    entries["/work/app"] = {
        {{"node", "/h/runtimes/node/22.0.0/bin/node"}, {"npm", "/h/runtimes/node/22.0.0/bin/npm"}},
        {{"/work/app/.nvmrc", 1700000000123456789u, 3}, {"/work/app/package.json", 0, 0}}};
    entries["/work/lib"] = {{{"bun", "/h/runtimes/bun/1.1.0/bin/bun"}}, {}};
    return entries;
}

TEST(DecodeShimDb, RejectsBadImagesWithExactMessages) {
    std::string version3 = image_of(header_with(0, H, H, H));
    version3[4] = 3;
    // What the previous build wrote: a 48-byte header of format 1 naming no homes, the CLI path.
    std::string previous_format =
        "ZVLN" + std::string(1, '\x01') + std::string(43, '\0') + "/h/libexec/zavlin";
    previous_format[12] = 48;  // entry table
    previous_format[16] = previous_format[20] = previous_format[24] = 48;
    previous_format[36] = 17;  // CLI path length
    std::string magic = image_of(header_with(0, H, H, H));
    magic[0] = 'z';
    std::string not_utf8 = one_entry(0, 0, 0, 0);
    not_utf8[H + 4] = 3;  // path length 3 over "/p\xFF"
    not_utf8 += "\xFF";
    std::string short_text = one_entry(0, 0, 0, 0);
    short_text[H + 4] = 3;
    // A tool record at H + 24 needs 16 bytes: "/p" plus 14 more is exactly enough, 13 is not.
    const std::string tool_fits = std::string("/p") + std::string(14, '\0');

    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"empty", "", corrupt("bad magic")},
        {"47 bytes", image_of(header_with(0, H, H, H)).substr(0, 47), corrupt("bad magic")},
        {"wrong magic", magic, corrupt("bad magic")},
        {"a later format", version3, corrupt("format version 3, expected 2")},
        {"the previous format", previous_format, corrupt("format version 1, expected 2")},
        {"the previous format, cut to its header", previous_format.substr(0, 48),
         corrupt("format version 1, expected 2")},
        {"a header cut short", image_of(header_with(0, H, H, H)).substr(0, H - 1),
         corrupt("bad magic")},
        {"string table past the end", image_of(header_with(0, H, H, H + 1)),
         corrupt("offsets point past the end of the file")},
        {"entry table past the end", image_of(header_with(1, H, H, H)),
         corrupt("offsets point past the end of the file")},
        {"entry count overflowing 32 bits", image_of(header_with(0xFFFFFFFF, H, H, H)),
         corrupt("offsets point past the end of the file")},
        {"text past the end", short_text, "shim.db is corrupt: string out of range"},
        {"text not UTF-8", not_utf8, "shim.db is corrupt: string is not UTF-8"},
        {"tool record past the end", one_entry(1, 0, 0, 0, tool_fits.substr(2, 13)),
         corrupt("tool record 0 lies outside the file")},
        {"tool index far outside", one_entry(2, 0xFFFFFFFF, 0, 0),
         corrupt("tool record 4294967295 lies outside the file")},
        {"stamp record past the end", one_entry(0, 0, 1, 0, std::string(21, '\0')),
         corrupt("stamp record 0 lies outside the file")},
        {"stamp index far outside", one_entry(0, 0, 3, 0x7FFFFFFF),
         corrupt("stamp record 2147483647 lies outside the file")},
        // Crafted to multiply the work: every entry claims the same run of a large table, so
        // 1,000 entries would decode 65 million pairs.
        {"amplified tool counts", crafted(1000, 65535, 0, 65535, 0, 4, false),
         corrupt("the tool records of entry 1 do not follow those of the entry before it")},
        {"amplified stamp counts", crafted(1000, 0, 65535, 0, 65535, 4, false),
         corrupt("the stamp records of entry 1 do not follow those of the entry before it")},
        // A run inside the file but past its table: the tools would be read from the stamps.
        {"tool run past its table", crafted(1, 2, 0, 1, 1, 4, false),
         corrupt("tool record 1 lies outside the tool table")},
        {"stamp run past its table", crafted(1, 0, 1, 0, 0, 24, false),
         corrupt("stamp record 0 lies outside the stamp table")},
        // Long stamp paths that overlap, each checked on its own: more text than the file holds.
        {"long overlapping stamp paths", crafted(1, 0, 2000, 0, 2000, 60000, true),
         corrupt("texts overlap")},
        // Accepted: reserved version bytes, a string table ending the file, unchecked table
        // offsets without records, a text ending exactly at the end.
        {"nonzero bytes 5 to 7",
         [] {
             std::string b = image_of(header_with(0, H, H, H));
             b[5] = b[6] = b[7] = 9;
             return b;
         }(),
         ""},
        {"tool table offset past the end but unused", image_of(header_with(0, 999, 999, H)), ""},
        {"entry with tool record ending the file", one_entry(0, 0, 0, 0, tool_fits.substr(2)), ""},
    };
    for (const auto& c : cases) {
        const auto db = decode_shim_db(c.bytes);
        if (c.message.empty()) {
            EXPECT_TRUE(db) << c.name << ": " << db.error().message();
            continue;
        }
        ASSERT_FALSE(db) << c.name;
        EXPECT_TRUE(db.error().is<CoreError::ShimDbCorrupt>()) << c.name;
        EXPECT_EQ(db.error().message(), c.message) << c.name;
    }
}

TEST(DecodeShimDb, ADamagedRecordIndexIsCorruption) {
    // One flipped byte in the first tool index of an entry borrows another entry's tools.
    const std::string good = encode_shim_db(sample_entries(), 1, "/h/libexec/zavlin", k_homes);
    const ShimDbReader in(good);
    const auto header = read_shim_db_header(in);
    ASSERT_TRUE(header);
    const auto app = read_shim_db_entry(in, *header, 1);
    ASSERT_TRUE(app);
    ASSERT_EQ(app->first_tool, 1u);
    for (const std::size_t field : {std::size_t{8}, std::size_t{16}}) {  // first tool, stamp
        std::string flipped = good;
        flipped[H + 24 + field] ^= 1;
        const auto db = decode_shim_db(flipped);
        ASSERT_FALSE(db) << field;
        EXPECT_EQ(db.error().message(),
                  corrupt(std::string("the ") + (field == 8 ? "tool" : "stamp") +
                          " records of entry 1 do not follow those of the entry before it"));
    }
}

TEST(DecodeShimDb, SharedTextsAreViewsOfTheImage) {
    const auto db =
        decode_shim_db(encode_shim_db(sample_entries(), 1, "/h/libexec/zavlin", k_homes));
    ASSERT_TRUE(db);
    // "node" is stored once and every record that names it sees that one copy.
    EXPECT_EQ(db->entries[0].tools[0].command.data(), db->entries[1].tools[0].command.data());
    const auto copy = *db;  // a copy shares the image, so its texts stay valid
    EXPECT_EQ(copy.entries[1].path, "/work/app");
}

TEST(DecodeShimDb, MinimalHeaderIsAnEmptyCache) {
    const auto db = decode_shim_db(image_of(header_with(0, H, H, H)));
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->entries.empty());
    EXPECT_EQ(db->cli_path, "");
}

TEST(DecodeShimDb, TextEndingAtTheEndOfTheFileIsRead) {
    std::string bytes = one_entry(0, 0, 0, 0);
    ASSERT_TRUE(decode_shim_db(bytes));
    bytes[H + 4] = 3;
    EXPECT_EQ(decode_shim_db(bytes).error().message(), "shim.db is corrupt: string out of range");
}

TEST(DecodeShimDb, EveryTruncationFailsCleanly) {
    const std::string full = encode_shim_db(sample_entries(), 1, "/h/libexec/zavlin", k_homes);
    ASSERT_TRUE(decode_shim_db(full));
    for (std::size_t length = 0; length < full.size(); ++length) {
        // A copy of exactly `length` bytes, so a read past the end is caught by sanitizers.
        const std::string cut = full.substr(0, length);
        EXPECT_FALSE(decode_shim_db(cut)) << length;
    }
}

TEST(DecodeShimDb, RandomAndMutatedImagesNeverCrash) {
    const std::string full = encode_shim_db(sample_entries(), 1, "/h/libexec/zavlin", k_homes);
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    std::size_t accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        if (round % 4 == 0) {
            // Random bytes behind a valid magic and version, so the decoder gets past the header.
            bytes = "ZVLN\x02";
            bytes.resize(H + static_cast<std::size_t>(random() % 200));
            for (std::size_t i = 5; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(byte(random));
        } else {
            bytes = full.substr(0, full.size() - static_cast<std::size_t>(random() % 8));
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                bytes[random() % bytes.size()] = static_cast<char>(byte(random));
        }
        const auto db = decode_shim_db(bytes);
        if (db) ++accepted;
    }
    EXPECT_GT(accepted, 0u);  // some mutations only touch times, sizes or reserved bytes
}

class ReadShimDb : public ::testing::Test {
protected:
    test_support::TempDir m_tmp{"zavlin-shimdb"};
    std::filesystem::path m_home = m_tmp.path();
};

TEST_F(ReadShimDb, ReadsTheFileOfTheHome) {
    std::ofstream(m_home / "shim.db", std::ios::binary)
        << encode_shim_db(sample_entries(), 9, "/h/libexec/zavlin", k_homes);
    const auto db = read_shim_db(m_home / "shim.db");
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ(db->generation, 9u);
    ASSERT_EQ(db->entries.size(), 3u);
    EXPECT_EQ(db->entries[1].path, "/work/app");
    EXPECT_EQ(db->entries[1].stamps[0].mtime_ns, 1700000000123456789u);
    EXPECT_EQ(db->entries[2].tools[0].command, "bun");
}

TEST_F(ReadShimDb, MissingFileIsAnIoErrorNamingIt) {
    const auto db = read_shim_db(m_home / "shim.db");
    ASSERT_FALSE(db);
    ASSERT_TRUE(db.error().is<CoreError::Io>());
    EXPECT_EQ(db.error().message(),
              "io error at " + (m_home / "shim.db").string() + ": No such file or directory");
}

TEST(ShimDbHelpers, U32AndStringAreBoundsChecked) {
    const std::string bytes = std::string("\x01\x02\x03\x04", 4) + "abc";
    EXPECT_EQ(shim_db_u32(bytes, 0), 0x04030201u);
    EXPECT_EQ(shim_db_u32(bytes, 4), 0u);
    EXPECT_EQ(*shim_db_string(bytes, 4, 1, 2), "bc");
    EXPECT_EQ(shim_db_string(bytes, 4, 1, 3).error().message(),
              "shim.db is corrupt: string out of range");
    EXPECT_EQ(shim_db_string(bytes, 0xFFFFFFFF, 0xFFFFFFFF, 1).error().message(),
              "shim.db is corrupt: string out of range");
}

}  // namespace
}  // namespace zavlin
