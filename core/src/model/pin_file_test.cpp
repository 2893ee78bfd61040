/*
 * Tests pin file editing: line splitting, runtime-line recognition, unpin filtering, and how
 * reading and writing treat modes, links and failures. Writing tests read the bytes back both
 * directly and through read_pin_file.
 */
#include "model/pin_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// Drains a fresh cursor to list every line it yields.
std::vector<std::string> all_lines(std::string_view text) {
    std::vector<std::string> lines;
    PinLines cursor(text);
    while (auto line = cursor.next()) lines.emplace_back(*line);
    return lines;
}

// "a\r\r\n" gives "a\r": only the single "\r" directly before "\n" is dropped.
TEST(PinLines, SplitLikeTheVersionFileReader) {
    const struct {
        std::string_view text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb\r", {"a", "", "b\r"}},  // only a "\r" before "\n" goes
        {"a\r\r\n", {"a\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(all_lines(c.text), c.lines) << c.text;
}

// "node@18" and "node=18" fail because only white space ends the first word; "# node 18" fails
// because "#" is not cut off first.
TEST(PinLines, RuntimeLinesAreNamedByTheirFirstWord) {
    const struct {
        std::string_view line;
        std::optional<RuntimeKind> kind;
    } cases[] = {
        {"node 18.20.4", RuntimeKind::node},
        {"  Nodejs\t18", RuntimeKind::node},
        {"PNPM 8", RuntimeKind::pnpm},
        {"yarn", RuntimeKind::yarn},
        {"node@18", std::nullopt},
        {"node=18", std::nullopt},
        {"# node 18", std::nullopt},
        {"ruby 3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(runtime_line_kind(c.line), c.kind) << c.line;
}

// Both node lines are dropped and recorded; the comment and the bun line keep their order.
TEST(PinLines, UnpinRecordsEveryDroppedLine) {
    const std::string text = "node 18\n# c\nbun 1\nnode 20\n";
    std::vector<RuntimeKind> removed;
    std::vector<std::string> kept;
    PinLines cursor(text);
    const RuntimeKind kinds[] = {RuntimeKind::node};
    while (auto line = next_line_kept_by_unpin(cursor, kinds, removed)) kept.push_back(*line);
    EXPECT_EQ(kept, (std::vector<std::string>{"# c", "bun 1"}));
    EXPECT_EQ(removed, (std::vector<RuntimeKind>{RuntimeKind::node, RuntimeKind::node}));
}

// The empty list and one empty line write the same bytes, so the two cannot be told apart when
// read back.
TEST(WritePinFile, JoinsLinesWithAFinalNewline) {
    TempDir dir;
    const fs::path path = dir / ".zavlinrc";
    const struct {
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {{}, "\n"},
        {{""}, "\n"},
        {{"node 20.18.0"}, "node 20.18.0\n"},
        {{"# c", "", "bun 1.1.0"}, "# c\n\nbun 1.1.0\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_pin_file(path, c.lines));
        EXPECT_EQ(read_text(path), c.bytes);
        const auto read = read_pin_file(path);
        ASSERT_TRUE(read && *read);
        EXPECT_EQ(**read, c.bytes);
    }
}

TEST(WritePinFile, ModeIsReadableByAllLessTheUmask) {
    TempDir dir;
    const fs::path path = dir / ".zavlinrc";
    // The umask is restored right after the write so later tests do not inherit 027; 0666 less 027
    // is 0640.
    const mode_t old = ::umask(027);
    const auto written = write_pin_file(path, std::vector<std::string>{"node 20.18.0"});
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the file itself is in the folder: the temporary file was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The link's target stands in for a user file that must neither be read into the project nor
// overwritten.
TEST(WritePinFile, ReplacesALinkWithoutTouchingItsTarget) {
    TempDir dir;
    const fs::path secret = dir / "secret";
    write_text(secret, "token=abc\n");
    const fs::path path = dir / "project" / ".zavlinrc";
    fs::create_directories(path.parent_path());
    fs::create_symlink(secret, path);

    // Reading refuses the link, so its target's text cannot leak into the project.
    const auto read = read_pin_file(path);
    ASSERT_FALSE(read);
    // The error names the link path itself, not its target.
    EXPECT_EQ(read.error().get_if<CoreError::Io>()->path, path);

    ASSERT_TRUE(write_pin_file(path, std::vector<std::string>{"node 20.18.0"}));
    // The rename put a regular file where the link was.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_text(path), "node 20.18.0\n");
    EXPECT_EQ(read_text(secret), "token=abc\n");
}

TEST(WritePinFile, FailureNamesTheFile) {
    TempDir dir;
    write_text(dir / "file", "x");
    // Creating the temporary file fails here, yet the error must name the pin file path.
    const fs::path path = dir / "file" / ".zavlinrc";  // below a file: no folder to write in
    const auto written = write_pin_file(path, std::vector<std::string>{"node 20.18.0"});
    ASSERT_FALSE(written);
    const auto* io = written.error().get_if<CoreError::Io>();
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->path, path);
}

// Absence is success with no text, not an error.
TEST(ReadPinFile, MissingIsNone) {
    TempDir dir;
    const auto read = read_pin_file(dir / ".zavlinrc");
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
}

}  // namespace
}  // namespace zavlin
