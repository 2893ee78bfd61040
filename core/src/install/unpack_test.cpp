/*
 * Exercises unpack_archive end to end: each case builds a tar.gz or zip (through the test_support
 * builders, or byte by byte with write_raw_zip), unpacks it into an emptied "staging/root" under a
 * temporary folder, and compares the resulting tree, file contents, modes and times with what is
 * expected. The Unpack fixture holds the shared state: every case calls reset_destination first,
 * so no case sees another's output, and then checks the outcome through expect_outcome and the
 * folder beside the destination through expect_outside_untouched. Hostile cases show that the tar
 * path skips absolute and ".." names while the zip path refuses them.
 */
#include "install/unpack.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/archive_builder.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

using Entry = test_support::ArchiveFile;

// The second field holds the contents for files, the link text for symlinks and the source archive
// path for hard links.
Entry file(std::string path, std::string data, unsigned mode = 0644) {
    return {std::move(path), std::move(data), mode, Entry::Type::file};
}
Entry folder(std::string path) {
    return {std::move(path), {}, 0755, Entry::Type::folder};
}
Entry symlink(std::string path, std::string target) {
    return {std::move(path), std::move(target), 0777, Entry::Type::symlink};
}
// The source is given as an archive path, so it is stripped like any other entry path: with strip
// 1, "top/bin/node" names "bin/node".
Entry hard_link(std::string path, std::string source) {
    return {std::move(path), std::move(source), 0644, Entry::Type::hard_link};
}

// Writes the entries as a .tar.gz (pax) or a .zip; `encrypt` protects zip entries with a
// password.
void write_archive(const fs::path& out, ArchiveFormat format, const std::vector<Entry>& entries,
                   bool encrypt = false) {
    // The password is used only for zip; the tar builder ignores `encrypt`.
    const std::string bytes = format == ArchiveFormat::Zip
                                  ? test_support::zip_bytes(entries, encrypt ? "secret" : "")
                                  : test_support::tar_gz_bytes(entries);
    // Cases reuse one archive path, so each call replaces the previous archive.
    std::ofstream(out, std::ios::binary | std::ios::trunc) << bytes;
}

// A zip written by hand, for what libarchive's writer cannot make: entries from a DOS origin
// and Unix entries without attributes. Stored (uncompressed) entries only.
struct RawZipEntry {
    std::string name;
    std::string data;
    // Goes into the high byte of the "made by" field; the zip reader decides from it how to read
    // external_attributes (ZipModesFollowTheirOrigin also uses 10).
    unsigned host;  // 0 DOS, 3 Unix
    // For Unix the mode sits in the upper 16 bits, as in 0100755u << 16; for DOS the low byte
    // holds attribute flags such as 0x20, 0x21 and 0x10.
    std::uint32_t external_attributes;
};

// Bitwise CRC-32 with the reflected polynomial used by zip. `0u - (crc & 1u)` is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied only on a set bit, without a
// branch.
std::uint32_t crc32_of(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void write_raw_zip(const fs::path& out, const std::vector<RawZipEntry>& entries) {
    std::string local;
    std::string central;
    // Appends `value` little-endian in `bytes` bytes: put(s, 0x0102, 2) appends 0x02 then 0x01.
    auto put = [](std::string& s, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    for (const RawZipEntry& e : entries) {
        // Offset of this entry's local header, recorded in the central directory below so the
        // reader can find the entry.
        const auto offset = static_cast<std::uint32_t>(local.size());
        const std::uint32_t crc = crc32_of(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const auto name_size = static_cast<std::uint32_t>(e.name.size());
        put(local, 0x04034b50, 4);
        put(local, 20, 2);  // version needed
        put(local, 0, 2);   // flags
        put(local, 0, 2);   // stored
        put(local, 0, 4);   // time and date
        put(local, crc, 4);
        // Compressed and uncompressed sizes are equal because every entry is stored.
        put(local, size, 4);
        put(local, size, 4);
        put(local, name_size, 2);
        put(local, 0, 2);
        // Stored data follows the name directly, since the extra field is empty.
        local += e.name + e.data;

        put(central, 0x02014b50, 4);
        // Host in the high byte, format version 20 in the low byte.
        put(central, (e.host << 8) | 20, 2);  // made by
        put(central, 20, 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 4);
        put(central, crc, 4);
        put(central, size, 4);
        put(central, size, 4);
        put(central, name_size, 2);
        put(central, 0, 2);  // extra
        put(central, 0, 2);  // comment
        put(central, 0, 2);  // disk
        put(central, 0, 2);  // internal attributes
        put(central, e.external_attributes, 4);
        put(central, offset, 4);
        central += e.name;
    }
    std::string end;
    // End-of-central-directory record: disk numbers zero, then the entry count on this disk and in
    // total.
    put(end, 0x06054b50, 4);
    put(end, 0, 4);
    put(end, static_cast<std::uint32_t>(entries.size()), 2);
    put(end, static_cast<std::uint32_t>(entries.size()), 2);
    put(end, static_cast<std::uint32_t>(central.size()), 4);
    // The central directory starts right after all local records, so its offset is local.size().
    put(end, static_cast<std::uint32_t>(local.size()), 4);
    put(end, 0, 2);
    std::ofstream(out, std::ios::binary) << local << central << end;
}

// Reads the file as raw bytes, so contents compare byte for byte.
std::string read_text(const fs::path& path) {
    std::error_code ec;
    std::string text(static_cast<std::size_t>(fs::file_size(path, ec)), '\0');
    if (ec) return "<missing>";
    std::ifstream(path, std::ios::binary)
        .read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

unsigned mode_of(const fs::path& path) {
    struct stat info {};
    // lstat, so a symlink reports its own mode rather than its target's; 0xffffffff matches no
    // expected mode.
    if (::lstat(path.c_str(), &info) != 0) return 0xffffffffu;
    // Keeps the set-ID and sticky bits, so a test can see that they were dropped.
    return info.st_mode & 07777u;
}

// Every path below `root` (relative, "/" after folders, "@target" after links), sorted.
std::set<std::string> tree_of(const fs::path& root) {
    std::set<std::string> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string name = it->path().lexically_relative(root).string();
        // Checked before is_directory, which follows links: a link to a folder is listed as
        // "name@target", not "name/", and is not descended into.
        if (it->is_symlink()) {
            name += "@" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            name += "/";
        }
        paths.insert(name);
    }
    return paths;
}

// A temporary folder holding the archive, the destination "staging/root" and a folder
// "outside" with one file, which no archive may reach.
class Unpack : public ::testing::Test {
protected:
    void SetUp() override {
        m_destination = m_dir / "staging" / "root";
        fs::create_directories(m_destination);
        fs::create_directories(m_dir / "outside");
        // Its contents are checked again after every case.
        std::ofstream(m_dir / "outside" / "secret") << "secret";
    }

    void reset_destination() {
        fs::remove_all(m_destination);
        fs::create_directories(m_destination);
    }
    fs::path archive_path(ArchiveFormat format) const {
        // The archive lies beside the destination, never inside it, so it never shows in
        // tree_of(m_destination).
        return m_dir / "staging" / (format == ArchiveFormat::Zip ? "a.zip" : "a.tar.gz");
    }
    // Everything outside the destination is as SetUp left it (besides the archive).
    void expect_outside_untouched(const std::string& label) {
        std::set<std::string> rest = tree_of(m_dir);
        // Drops everything below the destination and the archive itself, but keeps "staging/root/"
        // so that the destination's own presence is still checked.
        std::erase_if(rest, [](const std::string& p) {
            return (p.starts_with("staging/root/") && p != "staging/root/") ||
                   p.starts_with("staging/a.");
        });
        EXPECT_EQ(rest, (std::set<std::string>{"outside/", "outside/secret", "staging/",
                                               "staging/root/"}))
            << label;
        EXPECT_EQ(read_text(m_dir / "outside" / "secret"), "secret") << label;
    }
    // Success when `error` is empty, else exactly that archive error.
    static void expect_outcome(const Result<void>& result, const std::string& error,
                               const std::string& label) {
        if (error.empty()) {
            // gtest evaluates the streamed message only when the expectation fails, so error() is
            // read only on a failed result.
            EXPECT_TRUE(result) << label << ": " << result.error().message();
            return;
        }
        // ASSERT returns from this helper alone; the calling loop goes on to its next case.
        ASSERT_FALSE(result) << label;
        EXPECT_TRUE(result.error().is<CoreError::Archive>()) << label;
        EXPECT_EQ(result.error().message(), error) << label;
    }
    // For a tar entry "top/link" this gives "archive error while unpacking <dir>/staging/a.tar.gz:
    // entry top/link has an unsafe path".
    std::string unsafe(ArchiveFormat format, const std::string& entry) const {
        return "archive error while unpacking " + archive_path(format).string() + ": entry " +
               entry + " has an unsafe path";
    }

    test_support::TempDir m_tmp{"zavlin-unpack"};
    fs::path m_dir = m_tmp.path();
    fs::path m_destination;
};

TEST_F(Unpack, WritesTheLayoutWithModesLinksAndTimes) {
    struct Case {
        ArchiveFormat format;
        std::size_t strip;
    };
    for (const Case c : {Case{ArchiveFormat::TarGz, 1}, Case{ArchiveFormat::TarGz, 0},
                         Case{ArchiveFormat::Zip, 1}, Case{ArchiveFormat::Zip, 0}}) {
        const bool tar = c.format == ArchiveFormat::TarGz;
        // With strip 1 every entry sits under one top folder that is dropped; with strip 0 there
        // is none, so both give the same expected tree.
        const std::string top = c.strip == 1 ? "node-v22.11.0-darwin-arm64/" : "";
        std::vector<Entry> entries = {
            folder(top + "bin"),
            file(top + "bin/node", "#!node", 0755),
            file(top + "bin/setuid", "s", 04755),
            file(top + "lib/x.js", "x", 0640),
            folder(top + "include/"),
            file(top + "README.md", "readme", 0444),
        };
        if (!top.empty()) entries.insert(entries.begin(), folder(top));
        // Links are added only for tar, since the zip path turns links into plain files.
        if (tar) {
            entries.push_back(symlink(top + "bin/npm", "../lib/x.js"));
            entries.push_back(hard_link(top + "bin/nodejs", top + "bin/node"));
        }
        const std::string label =
            std::string(tar ? "tar" : "zip") + " strip " + std::to_string(c.strip);
        reset_destination();
        write_archive(archive_path(c.format), c.format, entries);

        auto result = unpack_archive(archive_path(c.format), m_destination, c.format, c.strip);
        ASSERT_TRUE(result) << label << ": " << result.error().message();

        // "lib/" appears without a folder entry of its own: it is created for "lib/x.js".
        std::set<std::string> expected = {"bin/",     "bin/node", "bin/setuid", "lib/",
                                          "lib/x.js", "include/", "README.md"};
        if (tar) expected.insert({"bin/npm@../lib/x.js", "bin/nodejs"});
        EXPECT_EQ(tree_of(m_destination), expected) << label;
        EXPECT_EQ(read_text(m_destination / "bin/node"), "#!node") << label;
        EXPECT_EQ(read_text(m_destination / "lib/x.js"), "x") << label;
        EXPECT_EQ(mode_of(m_destination / "bin/node"), 0755u) << label;
        // Recorded as 04755, unpacked as 0755: the set-user-ID bit is dropped.
        EXPECT_EQ(mode_of(m_destination / "bin/setuid"), 0755u) << label;
        EXPECT_EQ(mode_of(m_destination / "lib/x.js"), 0640u) << label;
        EXPECT_EQ(mode_of(m_destination / "README.md"), 0444u) << label;
        if (tar) {
            // The link is relative to bin/, so "../lib/x.js" reaches lib/x.js and reads "x".
            EXPECT_EQ(read_text(m_destination / "bin/npm"), "x") << label;
            EXPECT_TRUE(fs::equivalent(m_destination / "bin/node", m_destination / "bin/nodejs"))
                << label;
            struct stat info {};
            ASSERT_EQ(::stat((m_destination / "bin/node").c_str(), &info), 0);
            // Only tar is checked for times: the zip path in unpack_zip.cpp sets no times.
            EXPECT_EQ(info.st_mtime, test_support::k_archive_mtime) << label;
        }
        expect_outside_untouched(label);
    }
}

TEST_F(Unpack, HostileTarEntriesAreSkippedOrRefused) {
    const std::string abs_outside = (m_dir / "outside" / "abs").string();
    const std::string abs_secret = (m_dir / "outside" / "secret").string();
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::string error;  // empty: unpacks
        std::set<std::string> tree;
    };
    // Tree sets are relative to the destination after strip 1. In the first case "top/../../evil"
    // strips to no path and is skipped, so only "ok" remains; in refused cases the entries written
    // before the refused one stay, as unpack.hpp allows.
    const Case cases[] = {
        {"dot-dot and absolute names are skipped",
         {folder("top/"), file("../evil", "x"), file("top/../../evil", "x"),
          file("top/../../../outside/evil", "x"), file(abs_outside, "x"),
          folder("top/../../outside/dir"), file("top/ok", "ok")},
         "",
         {"ok"}},
        {"a file replaces an earlier link instead of writing through it",
         {file("top/data", "original"), symlink("top/alias", "data"),
          file("top/alias", "replaced")},
         "",
         {"data", "alias"}},
        {"a link replaces an earlier link",
         {file("top/a", "a"), file("top/b", "b"), symlink("top/l", "a"), symlink("top/l", "b")},
         "",
         {"a", "b", "l@b"}},
        {"a link out of the destination is refused",
         {symlink("top/link", "../../../outside"), file("top/link/evil", "x")},
         unsafe(ArchiveFormat::TarGz, "top/link"),
         {}},
        {"an absolute link is refused",
         {symlink("top/link", m_dir.string() + "/outside"), file("top/link/evil", "x")},
         unsafe(ArchiveFormat::TarGz, "top/link"),
         {}},
        {"a link that climbs after descending is refused",
         {folder("top/d/"), symlink("top/d/self", "."), symlink("top/e", "d/self/../..")},
         unsafe(ArchiveFormat::TarGz, "top/e"),
         {"d/", "d/self@."}},
        {"nothing is written through a link inside the destination",
         {folder("top/sub/"), symlink("top/link", "sub"), file("top/link/evil", "x")},
         unsafe(ArchiveFormat::TarGz, "top/link/evil"),
         {"sub/", "link@sub"}},
        {"a hard link whose source lies outside is refused",
         {file("top/ok", "ok"), hard_link("top/h", "../outside/secret")},
         unsafe(ArchiveFormat::TarGz, "top/h"),
         {"ok"}},
        {"a hard link with an absolute source is refused",
         {hard_link("top/h", abs_secret)},
         unsafe(ArchiveFormat::TarGz, "top/h"),
         {}},
        {"a hard link to the stripped top is refused",
         {folder("top/"), hard_link("top/h", "top")},
         unsafe(ArchiveFormat::TarGz, "top/h"),
         {}},
        {"a hard link whose source passes through a link is refused",
         {file("top/sub/f", "f"), symlink("top/l", "sub"), hard_link("top/h", "top/l/f")},
         unsafe(ArchiveFormat::TarGz, "top/h"),
         {"sub/", "sub/f", "l@sub"}},
    };
    const fs::path archive = archive_path(ArchiveFormat::TarGz);
    for (const auto& c : cases) {
        reset_destination();
        write_archive(archive, ArchiveFormat::TarGz, c.entries);
        // Every case strips one component, so "top/" itself is dropped.
        expect_outcome(unpack_archive(archive, m_destination, ArchiveFormat::TarGz, 1), c.error,
                       c.name);
        EXPECT_EQ(tree_of(m_destination), c.tree) << c.name;
        expect_outside_untouched(c.name);
    }
}

// A link is judged where its final path puts it, including where a hard link to it places the same
// link.
TEST_F(Unpack, LinksAreJudgedWhereTheyFinallyStand) {
    // A link twelve folders down may climb twelve levels; the same link one level down may not.
    std::string deep = "top/";
    std::string climb;
    // Builds deep = "top/d0/…/d11/" and climb = twelve "../": after stripping, d0/…/d11/x with
    // twelve climbs lands on the destination root, then bin/sh.
    for (int i = 0; i < 12; ++i) {
        deep += "d" + std::to_string(i) + "/";
        climb += "../";
    }
    struct Case {
        const char* name;
        ArchiveFormat format;
        std::vector<Entry> entries;
        std::string error;  // empty: unpacks
    };
    // In the first case the same twelve-step climb read from bin/ leaves the destination; in the
    // second "../f" is fine from a/ but leaves the destination from the root; in the third "x"
    // read from a/b/ still resolves inside.
    const Case cases[] = {
        {"a hard link re-roots a deep link out of the destination",
         ArchiveFormat::TarGz,
         {symlink(deep + "x", climb + "bin/sh"), hard_link("top/bin/node", deep + "x")},
         unsafe(ArchiveFormat::TarGz, "bin/node")},
        {"a hard link lifts a climbing link above the top",
         ArchiveFormat::TarGz,
         {file("top/f", "f"), symlink("top/a/up", "../f"), hard_link("top/up", "top/a/up")},
         unsafe(ArchiveFormat::TarGz, "up")},
        {"a hard link that moves a link deeper keeps it inside",
         ArchiveFormat::TarGz,
         {file("top/a/b/x", "x"), symlink("top/l", "x"), hard_link("top/a/b/l", "top/l")},
         ""},
        {"the zip form makes no link at all",
         ArchiveFormat::Zip,
         {symlink(deep + "x", climb + "bin/sh"), symlink("top/bin/node", deep + "x")},
         ""},
    };
    for (const Case& c : cases) {
        reset_destination();
        const fs::path archive = archive_path(c.format);
        write_archive(archive, c.format, c.entries);
        expect_outcome(unpack_archive(archive, m_destination, c.format, 1), c.error, c.name);
        expect_outside_untouched(c.name);
    }
    // The zip's links became plain files holding their targets.
    EXPECT_EQ(read_text(m_destination / "bin/node"), deep + "x");
    EXPECT_FALSE(fs::is_symlink(m_destination / "bin/node"));
}

// A file entry after a link of the same name replaces the link itself, so "data" keeps its
// contents and the new file gets its own mode of 0755.
TEST_F(Unpack, ReplacingALinkNeverWritesThroughIt) {
    const fs::path archive = archive_path(ArchiveFormat::TarGz);
    write_archive(archive, ArchiveFormat::TarGz,
                  {file("top/data", "original"), symlink("top/alias", "data"),
                   file("top/alias", "replaced", 0755)});
    ASSERT_TRUE(unpack_archive(archive, m_destination, ArchiveFormat::TarGz, 1));
    EXPECT_EQ(read_text(m_destination / "data"), "original");
    EXPECT_EQ(read_text(m_destination / "alias"), "replaced");
    EXPECT_FALSE(fs::is_symlink(m_destination / "alias"));
    EXPECT_EQ(mode_of(m_destination / "alias"), 0755u);
}

TEST_F(Unpack, HostileZipNamesFailOrAreSkipped) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::string error;
        std::set<std::string> tree;
    };
    // Unlike tar, the zip path refuses leading "..", absolute and climbing names with an
    // unsafe-entry error; "top/a/../b" passes is_enclosed_name but strips to no path, so it is
    // skipped.
    const Case cases[] = {
        {"leading dot-dot",
         {file("top/ok", "ok"), file("../evil", "x")},
         unsafe(ArchiveFormat::Zip, "../evil"),
         {"ok"}},
        {"absolute", {file("/tmp/evil", "x")}, unsafe(ArchiveFormat::Zip, "/tmp/evil"), {}},
        {"climbing past the top",
         {file("top/a/../../../x", "x")},
         unsafe(ArchiveFormat::Zip, "top/a/../../../x"),
         {}},
        {"enclosed dot-dot is skipped", {file("top/a/../b", "x"), file("top/c", "c")}, "", {"c"}},
        {"a link becomes a plain file", {symlink("top/link", "/etc/passwd")}, "", {"link"}},
    };
    const fs::path archive = archive_path(ArchiveFormat::Zip);
    for (const auto& c : cases) {
        reset_destination();
        write_archive(archive, ArchiveFormat::Zip, c.entries);
        expect_outcome(unpack_archive(archive, m_destination, ArchiveFormat::Zip, 1), c.error,
                       c.name);
        EXPECT_EQ(tree_of(m_destination), c.tree) << c.name;
        expect_outside_untouched(c.name);
    }
    // The destination still holds the last case: the link's text written as file contents.
    EXPECT_EQ(read_text(m_destination / "link"), "/etc/passwd");
}

TEST_F(Unpack, ZipModesFollowTheirOrigin) {
    const fs::path archive = archive_path(ArchiveFormat::Zip);
    // Strip 0 because these entries have no top folder. A Unix mode 0755 is kept; DOS 0x20 reads
    // as 0664 and 0x21, with the read-only bit, as 0444; a Unix entry with no attributes and the
    // host-10 entry both get 0664; the trailing slash of "dosdir/" makes a folder.
    write_raw_zip(archive, {
                               {"deno", "bin", 3, 0100755u << 16},
                               {"dos.txt", "d", 0, 0x20},
                               {"dos-readonly.txt", "r", 0, 0x21},
                               {"unix-without-mode", "u", 3, 0},
                               {"ntfs", "n", 10, 0x20},
                               {"dosdir/", "", 0, 0x10},
                           });
    auto result = unpack_archive(archive, m_destination, ArchiveFormat::Zip, 0);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(read_text(m_destination / "deno"), "bin");
    EXPECT_EQ(mode_of(m_destination / "deno"), 0755u);
    EXPECT_EQ(mode_of(m_destination / "dos.txt"), 0664u);
    EXPECT_EQ(mode_of(m_destination / "dos-readonly.txt"), 0444u);
    // The zip reader reports 0664 where the archive records no mode.
    EXPECT_EQ(mode_of(m_destination / "unix-without-mode"), 0664u);
    EXPECT_EQ(mode_of(m_destination / "ntfs"), 0664u);
    EXPECT_TRUE(fs::is_directory(m_destination / "dosdir"));
}

TEST_F(Unpack, BrokenArchivesAreArchiveErrors) {
    // Random data does not compress, so cutting the archive in half cuts into the file data.
    std::mt19937 random(7);
    std::string noise(256 * 1024, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    const std::vector<Entry> entries = {folder("top/"), file("top/big", noise),
                                        file("top/after", "after")};

    struct Case {
        const char* name;
        ArchiveFormat format;
        std::function<void(const fs::path&)> make;
    };
    // Writes the full archive, then keeps only its first half; captures `entries` by reference,
    // which outlives the loop below.
    auto truncated = [&](ArchiveFormat format) {
        return [&, format](const fs::path& path) {
            write_archive(path, format, entries);
            fs::resize_file(path, fs::file_size(path) / 2);
        };
    };
    auto bytes = [](std::string content) {
        return
            [content](const fs::path& path) { std::ofstream(path, std::ios::binary) << content; };
    };
    const Case cases[] = {
        {"truncated tar.gz", ArchiveFormat::TarGz, truncated(ArchiveFormat::TarGz)},
        {"truncated zip", ArchiveFormat::Zip, truncated(ArchiveFormat::Zip)},
        {"not gzip", ArchiveFormat::TarGz, bytes(std::string(1024, '\0'))},
        {"gzip of garbage", ArchiveFormat::TarGz,
         bytes(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "garbage")},
        {"not a zip", ArchiveFormat::Zip, bytes("PK\x03\x04 this is not a zip")},
        {"empty file", ArchiveFormat::Zip, bytes("")},
        {"encrypted zip entry", ArchiveFormat::Zip,
         [&](const fs::path& path) {
             write_archive(path, ArchiveFormat::Zip, {file("top/f", "data")}, true);
         }},
    };
    for (const auto& c : cases) {
        reset_destination();
        const fs::path archive = archive_path(c.format);
        c.make(archive);
        auto result = unpack_archive(archive, m_destination, c.format, 1);
        ASSERT_FALSE(result) << c.name;
        EXPECT_TRUE(result.error().is<CoreError::Archive>())
            << c.name << ": " << result.error().debug();
        // Every failure, whatever its cause, names the archive in the same prefix.
        EXPECT_TRUE(result.error().message().starts_with("archive error while unpacking " +
                                                         archive.string() + ": "))
            << c.name << ": " << result.error().message();
        // Removed after each case, so the next case starts with no archive at this path.
        fs::remove(archive);
    }
}

TEST_F(Unpack, XzAndMissingArchives) {
    const fs::path archive = m_dir / "staging" / "node.tar.xz";
    // The file does not exist yet, so the xz message shows that the format is refused before the
    // archive is opened.
    auto xz = unpack_archive(archive, m_destination, ArchiveFormat::TarXz, 1);
    ASSERT_FALSE(xz);
    EXPECT_EQ(xz.error().message(),
              "archive error while unpacking " + archive.string() +
                  ": xz archives are not supported; no macOS runtime we manage ships one");

    // The same missing path as tar.gz gets past the format check and fails as an Io error carrying
    // the system's message.
    auto missing = unpack_archive(archive, m_destination, ArchiveFormat::TarGz, 1);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "io error at " + archive.string() + ": No such file or directory");
}

}  // namespace
}  // namespace zavlin
