#include "workflow/pin_edit.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

Version version(std::string_view text) {
    auto parsed = parse_version(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : Version{};
}

TEST(PinEdit, PinReplacesTheLinesOfPinnedKindsOnly) {
    const struct {
        std::optional<std::string> before;  // none: no file
        std::vector<PinRequest> pins;
        std::string after;
    } cases[] = {
        {"# team versions\nnode 18.20.4\n\npnpm 8.15.0\n",
         {{RuntimeKind::node, version("20.18.0")}},
         "# team versions\n\npnpm 8.15.0\nnode 20.18.0\n"},
        // Both node lines go, one comes back; a "node@18" line is not a runtime line and stays.
        {"node 16\nnode@18\nNodejs 18\r\nyarn 1.22.0",
         {{RuntimeKind::node, version("20.18.0")}},
         "node@18\nyarn 1.22.0\nnode 20.18.0\n"},
        {std::nullopt,
         {{RuntimeKind::node, version("20.18.0")}, {RuntimeKind::bun, version("1.1.0")}},
         "node 20.18.0\nbun 1.1.0\n"},
        // The same kind twice: two lines, in the order asked.
        {"",
         {{RuntimeKind::node, version("20.18.0")}, {RuntimeKind::node, version("18.20.4")}},
         "node 20.18.0\nnode 18.20.4\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.before) write_text(dir / ".zavlinrc", *c.before);
        ASSERT_TRUE(pin_runtimes(dir.path(), c.pins, PinFileRead::lenient));
        EXPECT_EQ(read_text(dir / ".zavlinrc"), c.after) << c.before.value_or("(none)");
    }
}

TEST(PinEdit, PinsRoundTripByteForByte) {
    TempDir dir;
    const std::string text = "# pins\n\tnode 18 # old\n  \nbun@1.0\ndeno 1.46.3\n";
    write_text(dir / ".zavlinrc", text);
    // Pinning a kind the file does not name keeps every byte and appends one line.
    ASSERT_TRUE(pin_runtimes(dir.path(),
                             std::vector<PinRequest>{{RuntimeKind::pnpm, version("9.12.0")}},
                             PinFileRead::strict));
    EXPECT_EQ(read_text(dir / ".zavlinrc"), text + "pnpm 9.12.0\n");
    // Unpinning it again gives the original file back.
    const RuntimeKind pnpm[] = {RuntimeKind::pnpm};
    const auto outcome = unpin_runtimes(dir.path(), pnpm, PinFileRead::strict);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(read_text(dir / ".zavlinrc"), text);
}

TEST(PinEdit, HostilePinFilesNeverHangAndNothingLargeIsLost) {
    const std::vector<PinRequest> node20{{RuntimeKind::node, version("20.18.0")}};
    const std::string big = "# notes\n" + std::string(64 * 1024, '#') + "\n";

    // A pipe in the file's place is no content: the pin replaces it with a file.
    TempDir dir;
    const fs::path path = dir / ".zavlinrc";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ASSERT_TRUE(pin_runtimes(dir.path(), node20, PinFileRead::lenient));
    EXPECT_EQ(read_text(path), "node 20.18.0\n");

    // A file larger than any pin file is refused and kept, byte for byte.
    write_text(path, big);
    const auto pinned = pin_runtimes(dir.path(), node20, PinFileRead::lenient);
    ASSERT_FALSE(pinned);
    EXPECT_EQ(pinned.error().message(), "io error at " + path.string() + ": larger than 64 KiB");
    const RuntimeKind node[] = {RuntimeKind::node};
    EXPECT_FALSE(unpin_runtimes(dir.path(), node, PinFileRead::lenient));
    EXPECT_EQ(read_text(path), big);
}

TEST(UnpinEdit, DropsLinesAndDeletesABlankFile) {
    using K = RuntimeKind;
    const struct {
        std::optional<std::string> before;
        std::vector<RuntimeKind> kinds;
        std::optional<std::string> after;  // none: no file afterwards
        std::vector<RuntimeKind> removed;
    } cases[] = {
        {"node 18\n\n  \nbun 1\n", {}, std::nullopt, {K::node, K::bun}},
        {"# keep\nnode 18\nbun 1\n", {}, "# keep\n", {K::node, K::bun}},
        {"node 18\r\nyarn 1", {K::pnpm}, "node 18\nyarn 1\n", {}},
        {"node 18\nnode 20\nbun 1\n", {K::node}, "bun 1\n", {K::node, K::node}},
        {"\n\n", {K::bun}, std::nullopt, {}},  // blank lines only: the file goes
        {std::nullopt, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path path = dir / ".zavlinrc";
        if (c.before) write_text(path, *c.before);
        const auto outcome = unpin_runtimes(dir.path(), c.kinds, PinFileRead::lenient);
        ASSERT_TRUE(outcome) << outcome.error().message();
        const std::string label = c.before.value_or("(none)");
        EXPECT_EQ(outcome->removed, c.removed) << label;
        EXPECT_EQ(outcome->file_existed, c.before.has_value()) << label;
        EXPECT_EQ(outcome->file_remains, c.after.has_value()) << label;
        EXPECT_EQ(fs::exists(path), c.after.has_value()) << label;
        if (c.after) {
            EXPECT_EQ(read_text(path), *c.after) << label;
        }
    }
}

TEST(UnpinEdit, ALinkInPlaceOfTheFileIsAnError) {
    TempDir dir;
    write_text(dir / "other", "node 18\n");
    fs::create_symlink(dir / "other", dir / ".zavlinrc");
    const auto outcome = unpin_runtimes(dir.path(), {}, PinFileRead::lenient);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().get_if<CoreError::Io>()->path, dir / ".zavlinrc");
    EXPECT_EQ(read_text(dir / "other"), "node 18\n");
}

// A file that cannot be taken as text: read strictly, pin and unpin fail naming it and leave it
// as it was; read leniently, pin replaces it and unpin edits its bytes.
TEST(PinEdit, StrictReadsRefuseWhatIsNotText) {
    const std::string not_utf8 = "node 18\n# caf\xe9\n";
    const std::vector<PinRequest> pins = {{RuntimeKind::node, version("20.18.0")}};
    const RuntimeKind node[] = {RuntimeKind::node};
    {
        TempDir dir;
        write_text(dir / ".zavlinrc", not_utf8);
        const auto pinned = pin_runtimes(dir.path(), pins, PinFileRead::strict);
        ASSERT_FALSE(pinned);
        EXPECT_EQ(pinned.error().message(), "io error at " + (dir / ".zavlinrc").string() +
                                                ": stream did not contain valid UTF-8");
        const auto unpinned = unpin_runtimes(dir.path(), node, PinFileRead::strict);
        ASSERT_FALSE(unpinned);
        EXPECT_EQ(unpinned.error().message(), pinned.error().message());
        EXPECT_EQ(read_text(dir / ".zavlinrc"), not_utf8);
    }
    {
        TempDir dir;
        fs::create_directory(dir / ".zavlinrc");
        EXPECT_FALSE(pin_runtimes(dir.path(), pins, PinFileRead::strict));
        EXPECT_TRUE(fs::is_directory(dir / ".zavlinrc"));
    }
    {
        TempDir dir;
        write_text(dir / ".zavlinrc", not_utf8);
        const auto unpinned = unpin_runtimes(dir.path(), node, PinFileRead::lenient);
        ASSERT_TRUE(unpinned);
        EXPECT_EQ(read_text(dir / ".zavlinrc"), "# caf\xe9\n");
        ASSERT_TRUE(pin_runtimes(dir.path(), pins, PinFileRead::lenient));
        EXPECT_EQ(read_text(dir / ".zavlinrc"), "# caf\xe9\nnode 20.18.0\n");
    }
}

}  // namespace
}  // namespace zavlin
