/*
 * Tests the installed-version inventory from temporary home folders: which folder names count as
 * versions, how metadata is decoded and bin folders chosen, how read failures surface, how sizes
 * are measured, and how requests select an installed version. Each fixture test builds folders
 * under a fresh TempDir and reads them back through the public functions.
 */
#include "model/installed.hpp"

#include <gtest/gtest.h>

#include "model/home.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_text;

// The lts argument is inserted as raw JSON, so callers pass a quoted string or an object; no
// rosetta key is written, which the listing test shows decodes as false.
std::string metadata_json(std::string_view version, std::string_view lts = "\"no\"",
                          std::string_view bin_dir = "bin") {
    return std::string(R"({"kind":"node","version":")") + std::string(version) +
           R"(","arch":"x64","lts":)" + std::string(lts) +
           R"(,"source_url":"https://e.test/a.tgz","sha256":"ab","installed_at":"2024-05-01T00:00:00Z","bin_dir":")" +
           std::string(bin_dir) + "\"}";
}

class Installed : public ::testing::Test {
protected:
    fs::path node_dir() const { return kind_dir(m_tmp.path(), RuntimeKind::node); }
    TempDir m_tmp{"zavlin-installed"};
};

TEST_F(Installed, ListsSemanticVersionFoldersNewestFirst) {
    // Only "20.18.1" and "22.11.0" survive: the "v" prefix, the leading dot and the two-part
    // "22.11" all fail as version folder names, and "21.0.0" below is a plain file.
    for (const char* name : {"20.18.1", "22.11.0", "v18.0.0", ".node-23.0.0-Ab12Cd", "22.11"})
        fs::create_directories(node_dir() / name);
    write_text(node_dir() / "21.0.0", "a file");
    write_text(node_dir() / "22.11.0" / k_metadata_file_name,
               metadata_json("22.11.0", R"({"named":"Jod"})"));

    const auto listed = list_installed(m_tmp.path(), RuntimeKind::node);
    ASSERT_TRUE(listed) << listed.error().message();
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ(version_to_string((*listed)[0].version), "22.11.0");
    EXPECT_EQ(version_to_string((*listed)[1].version), "20.18.1");
    ASSERT_TRUE((*listed)[0].metadata);
    EXPECT_EQ((*listed)[0].metadata->lts.named, "Jod");
    EXPECT_FALSE((*listed)[0].metadata->rosetta);
    // 20.18.1 has no metadata file, so its bin falls back to dir/bin.
    EXPECT_FALSE((*listed)[1].metadata);
    EXPECT_EQ((*listed)[1].bin, node_dir() / "20.18.1" / "bin");

    // The index has one entry because kinds with nothing installed get none; the deno check shows
    // a missing kind folder is an empty list, not an error.
    const auto index = build_installed_index(m_tmp.path());
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 1u);
    EXPECT_EQ(index->at(RuntimeKind::node)[0].lts, "Jod");
    EXPECT_TRUE(list_installed(m_tmp.path(), RuntimeKind::deno)->empty());
}

// One folder is reused and its metadata file rewritten per case. Fields missing or an LTS codename
// given as a bare string make decoding fail, yet the version is still found; a bin_dir that is
// absolute or climbs out with ".." decodes but is ignored in favour of "bin", while "." names the
// version folder itself.
TEST_F(Installed, ReadsMetadataLeniently) {
    struct Case {
        std::string metadata;
        bool decoded;
        fs::path bin;
    };
    const Case cases[] = {
        {metadata_json("1.0.0", "\"no\"", "."), true, "."},
        {metadata_json("1.0.0", "\"no\"", ".zavlin-bin"), true, ".zavlin-bin"},
        {metadata_json("1.0.0", "\"Iron\""), false, "bin"},  // named LTS as a plain string
        {R"({"kind":"node","version":"1.0.0"})", false, "bin"},
        {"not json", false, "bin"},
        // A bin folder outside the version folder is never named.
        {metadata_json("1.0.0", "\"no\"", "/usr/bin"), true, "bin"},
        {metadata_json("1.0.0", "\"no\"", "../../../x"), true, "bin"},
        {metadata_json("1.0.0", "\"no\"", "bin/../../x"), true, "bin"},
    };
    for (const auto& c : cases) {
        const fs::path dir = node_dir() / "1.0.0";
        write_text(dir / k_metadata_file_name, c.metadata);
        const auto found =
            read_installed_version(m_tmp.path(), RuntimeKind::node, *parse_version("1.0.0"));
        ASSERT_TRUE(found && *found) << c.metadata;
        EXPECT_EQ((*found)->metadata.has_value(), c.decoded) << c.metadata;
        EXPECT_EQ((*found)->bin, dir / c.bin) << c.metadata;
    }
}

// A folder where the metadata file should be makes the read fail, and the whole listing fails with
// it. Removing 1.0.0 afterwards ensures the second failure comes only from 2.0.0's bytes, which
// are not valid UTF-8.
TEST_F(Installed, UnreadableMetadataFailsTheListing) {
    fs::create_directories(node_dir() / "1.0.0" / k_metadata_file_name);  // a folder in its place
    const auto listed = list_installed(m_tmp.path(), RuntimeKind::node);
    ASSERT_FALSE(listed);
    EXPECT_TRUE(listed.error().message().starts_with(
        "io error at " + (node_dir() / "1.0.0" / k_metadata_file_name).native()))
        << listed.error().message();
    write_text(node_dir() / "2.0.0" / k_metadata_file_name, "\xff\xfe");
    fs::remove_all(node_dir() / "1.0.0");
    EXPECT_FALSE(list_installed(m_tmp.path(), RuntimeKind::node));
}

// The 100000-byte blob lies behind a folder link and must not be counted. The expected total, the
// 5 bytes of bin/node plus the length of the link's target text, also shows folders themselves add
// nothing.
TEST_F(Installed, MeasuresSizesWithoutFollowingLinks) {
    write_text(m_tmp / "big" / "blob", std::string(100000, 'x'));
    const fs::path version = node_dir() / "1.0.0";
    write_text(version / "bin" / "node", "12345");
    fs::create_directory_symlink(m_tmp / "big", version / "linked");
    const auto size = directory_size(version);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, 5u + fs::read_symlink(version / "linked").native().size());
    const auto all = list_installed_with_sizes(m_tmp.path());
    ASSERT_TRUE(all);
    // 1.0.0 is the only installed version, so it is the first entry.
    EXPECT_EQ(all->at(0).disk_bytes, size.value());
    EXPECT_EQ(directory_size(m_tmp / "missing").value(), 0u);
}

// Only 18.20.0 carries a codename, so both "lts/hydrogen" (matched regardless of case) and plain
// "lts" land on it; "20" and "latest" take the newest match, 20.12.0. A kind with nothing
// installed yields none rather than an error.
TEST_F(Installed, BestInstalledMatch) {
    for (const char* v : {"18.20.0", "20.11.0", "20.12.0"}) fs::create_directories(node_dir() / v);
    write_text(node_dir() / "18.20.0" / k_metadata_file_name,
               metadata_json("18.20.0", R"({"named":"Hydrogen"})"));
    const auto pick = [&](std::string_view request) -> std::string {
        auto found =
            best_installed_match(m_tmp.path(), RuntimeKind::node, *parse_version_spec(request));
        if (!found) return "error";
        return *found ? version_to_string((*found)->version) : "none";
    };
    EXPECT_EQ(pick("20"), "20.12.0");
    EXPECT_EQ(pick("lts/hydrogen"), "18.20.0");
    EXPECT_EQ(pick("lts"), "18.20.0");
    EXPECT_EQ(pick("latest"), "20.12.0");
    EXPECT_EQ(pick("21"), "none");
    EXPECT_EQ(best_installed_match(m_tmp.path(), RuntimeKind::bun, VersionSpec::Latest{}).value(),
              std::nullopt);
}

// The expected text fixes the key order to the struct's field order, two-space indents, rosetta
// written out and no final newline; decoding it must give back an equal struct.
TEST(RuntimeMetadataJson, RoundTripsInKeyOrder) {
    RuntimeMetadata meta{RuntimeKind::bun,
                         *parse_version("1.1.30"),
                         Arch::arm64,
                         true,
                         LtsLabel{"x"},
                         "https://e.test/b.zip",
                         "00ff",
                         "2024-05-01T00:00:00Z",
                         "bin"};
    const auto text = encode_runtime_metadata(meta);
    ASSERT_TRUE(text);
    EXPECT_EQ(
        *text,
        "{\n  \"kind\": \"bun\",\n  \"version\": \"1.1.30\",\n  \"arch\": \"arm64\",\n  "
        "\"rosetta\": true,\n"
        "  \"lts\": {\n    \"named\": \"x\"\n  },\n  \"source_url\": \"https://e.test/b.zip\",\n"
        "  \"sha256\": \"00ff\",\n  \"installed_at\": \"2024-05-01T00:00:00Z\",\n  \"bin_dir\": "
        "\"bin\"\n}");
    EXPECT_EQ(decode_runtime_metadata(*text), meta);
}

}  // namespace
}  // namespace zavlin
