/*
 * Checks the shim.db encoder byte for byte against a hand-written image, decodes its output back,
 * and tests the string interner's sharing, cutting and lookup as its index grows. The small_db and
 * k_homes fixtures feed several tests. Expected offsets follow from the order in which texts are
 * first interned: CLI path, the homes, then each entry's path, tools and stamps in key order.
 */
#include "shimdb/encode.hpp"

#include <gtest/gtest.h>

#include "shimdb/layout.hpp"
#include "shimdb/read.hpp"
#include "shimdb/string_interner.hpp"

namespace zavlin {
namespace {

// "30 00 ff" -> the three bytes.
std::string hex(std::string_view text) {
    std::string out;
    // Spaces and newlines are skipped, so rows may be split anywhere between pairs. Every other
    // position must start a two-digit hex pair, parsed base 16 by std::stoi.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

ShimEntryMap small_db() {
    ShimEntryMap entries;
    // "/p" is inserted first, but the map sorts "" ahead of it, so the global defaults become
    // entry 0 and their texts are interned first.
    entries["/p"] = {{{"node", "/n"}, {"npm", "/m"}}, {{"/p/.nvmrc", 0x0102030405060708u, 9}}};
    entries[""] = {{{"node", "/n"}}, {{"/cfg", 1, 2}}};
    return entries;
}

// A zavlin home that is its own real path, and a user's home reached through a link.
const ShimDbHomes k_homes{"/z", "/z", "/u", "/r"};

TEST(EncodeShimDb, WritesTheExpectedBytes) {
    // Worked offsets: tools start at 64 + 24*2 = 112, stamps at 112 + 16*3 = 160, strings at 160 +
    // 24*2 = 208. In the string table /c, /z, /u and /r take 0, 2, 4 and 6. The empty path of ""
    // sits at 8 with length 0, so node lands at 8 and /n at 12.
    const std::string expected =
        // header: magic, version, N=2, tables at 64/112/160/208, generation, CLI path (0, 2),
        // zavlin home (2, 2) twice, user's home (4, 2) and its real path (6, 2)
        hex("5a 56 4c 4e 02 00 00 00 02 00 00 00 40 00 00 00 70 00 00 00 a0 00 00 00"
            "d0 00 00 00 04 03 02 01 00 00 00 00 02 00 02 00 00 00 02 00 02 00 00 00"
            "02 00 04 00 00 00 02 00 06 00 00 00 02 00 00 00") +
        // entries "" and "/p"
        hex("08 00 00 00 00 00 01 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00"
            "12 00 00 00 02 00 02 00 01 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00") +
        // tools: node -> /n (twice, one stored copy), npm -> /m
        hex("08 00 00 00 04 00 02 00 0c 00 00 00 00 00 00 00"
            "08 00 00 00 04 00 02 00 0c 00 00 00 00 00 00 00"
            "14 00 00 00 03 00 02 00 17 00 00 00 00 00 00 00") +
        // stamps: /cfg (1, 2) and /p/.nvmrc
        hex("0e 00 00 00 04 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"
            "19 00 00 00 09 00 00 00 08 07 06 05 04 03 02 01 09 00 00 00 00 00 00 00") +
        std::string("/c/z/u/rnode/n/cfg/pnpm/m/p/.nvmrc");
    // The generation 0x01020304 must show up as 04 03 02 01 at byte 28.
    EXPECT_EQ(encode_shim_db(small_db(), 0x01020304, "/c", k_homes), expected);
}

TEST(EncodeShimDb, DecodesBackToItsInput) {
    const auto db = decode_shim_db(encode_shim_db(small_db(), 7, "/c", k_homes));
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ(db->generation, 7u);
    EXPECT_EQ(db->cli_path, "/c");
    EXPECT_EQ(db->homes.zavlin_home, "/z");
    EXPECT_EQ(db->homes.zavlin_home_real, "/z");
    EXPECT_EQ(db->homes.user_home, "/u");
    EXPECT_EQ(db->homes.user_home_real, "/r");
    ASSERT_EQ(db->entries.size(), 2u);
    EXPECT_EQ(db->entries[0].path, "");
    EXPECT_EQ(db->entries[1].path, "/p");
    ASSERT_EQ(db->entries[1].tools.size(), 2u);
    EXPECT_EQ(db->entries[1].tools[1].command, "npm");
    EXPECT_EQ(db->entries[1].tools[1].executable, "/m");
    ASSERT_EQ(db->entries[1].stamps.size(), 1u);
    EXPECT_EQ(db->entries[1].stamps[0].path, "/p/.nvmrc");
    EXPECT_EQ(db->entries[1].stamps[0].mtime_ns, 0x0102030405060708u);
    EXPECT_EQ(db->entries[1].stamps[0].size, 9u);
}

TEST(EncodeShimDb, GlobalDefaultsAloneFollowTheCliPathAndTheHomes) {
    ShimEntryMap entries;
    entries[""] = {{}, {{"/h/config.json", 0, 0}}};
    const std::string bytes = encode_shim_db(entries, 0, "/h/libexec/zavlin", k_homes);
    const ShimDbReader in(bytes);
    const auto header = read_shim_db_header(in);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->cli_path.offset, 0u);
    const auto entry = read_shim_db_entry(in, *header, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->path.length, 0);
    // The 17-byte CLI path and the 6 bytes of /z, /u and /r (the repeated /z is stored once) come
    // first, so the empty path points at 23 and takes no bytes.
    EXPECT_EQ(entry->path.offset, 17u + 6u);
    EXPECT_EQ(entry->tool_count, 0);
    // The file ends where the string table ends: those 23 bytes plus the 14-byte config path.
    EXPECT_EQ(bytes.size(), header->string_table + 17u + 6u + 14u);
}

TEST(EncodeShimDb, OrdersEntriesBytewiseAndReplacesInvalidUtf8) {
    ShimEntryMap entries;
    entries["/a/b"] = {};
    entries["/a-b"] = {};
    entries["/\xC3\xA9"] = {};
    entries["/z"] = {{{"node", "/bad\xFF/node"}}, {}};
    const auto db = decode_shim_db(encode_shim_db(entries, 0, "", k_homes));
    ASSERT_TRUE(db) << db.error().message();
    std::vector<std::string> order;
    for (const auto& e : db->entries) order.emplace_back(e.path);
    // Bytewise order: '-' (0x2D) sorts before '/' (0x2F), and the lead byte 0xC3 of the accented
    // name sorts after every ASCII letter.
    EXPECT_EQ(order, (std::vector<std::string>{"/a-b", "/a/b", "/z", "/\xC3\xA9"}));
    // The lone 0xFF becomes the three bytes EF BF BD, U+FFFD.
    EXPECT_EQ(db->entries[2].tools[0].executable, "/bad\xEF\xBF\xBD/node");
}

TEST(StringInterner, StoresEachTextOnceAndCutsLongTexts) {
    StringInterner strings;
    const std::string long_a = std::string(70000, 'x') + "a";
    const std::string long_b = std::string(70000, 'x') + "b";
    struct Case {
        std::string text;
        std::uint32_t offset;
        std::uint16_t length;
    };
    // Each case depends on those before it. "no" is not found inside "node" and gets its own bytes
    // at 4, and the empty text takes the current end, 6. Both long texts are cut to 65535 bytes,
    // yet long_b still gets a second copy at 6 + 65535 = 65541, while long_a finds 6 again.
    const Case cases[] = {
        {"node", 0, 4}, {"node", 0, 4},     {"no", 4, 2},  // never a part of another
        {"", 6, 0},     {long_a, 6, 65535}, {long_b, 65541, 65535}, {long_a, 6, 65535},
    };
    for (const auto& c : cases) {
        const ShimDbText ref = intern_string(strings, c.text);
        EXPECT_EQ(ref.offset, c.offset) << c.text.size();
        EXPECT_EQ(ref.length, c.length) << c.text.size();
    }
    EXPECT_EQ(strings.bytes.size(), 6u + 2 * 65535u);
}

TEST(StringInterner, FindsEveryTextAgainAsTheIndexGrows) {
    // Texts that share long beginnings, asked for again in reverse after the index has grown
    // several times, and a table that follows other bytes.
    StringInterner strings;
    // Bytes placed in front of the table check that offsets count from base, not from the buffer's
    // start.
    strings.bytes = "header";
    strings.base = strings.bytes.size();
    std::vector<std::pair<std::string, ShimDbText>> first;
    for (int i = 0; i < 3000; ++i) {
        std::string text = "/home/user/code/project-" + std::to_string(i) + "/.nvmrc";
        first.emplace_back(text, intern_string(strings, text));
    }
    // Asking in reverse, after all 3000 inserts, looks up every text again once the index has
    // grown.
    for (auto it = first.rbegin(); it != first.rend(); ++it) {
        const ShimDbText again = intern_string(strings, it->first);
        EXPECT_EQ(again.offset, it->second.offset);
        EXPECT_EQ(strings.bytes.substr(strings.base + again.offset, again.length), it->first);
    }
    EXPECT_EQ(strings.bytes.compare(0, 6, "header"), 0);
}

TEST(EncodeShimDb, GenerationAndCliPath) {
    EXPECT_EQ(shim_db_generation(-5), 0u);
    EXPECT_EQ(shim_db_generation(0), 0u);
    EXPECT_EQ(shim_db_generation(1700000000), 1700000000u);
    // Only the low 32 bits are kept: 0x1'0000'0002 gives 2.
    EXPECT_EQ(shim_db_generation(0x1'0000'0002), 2u);
}

}  // namespace
}  // namespace zavlin
