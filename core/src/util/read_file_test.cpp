#include "util/read_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/temp_dir.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

class ReadFile : public ::testing::Test {
protected:
    ReadFile() {
        test_support::write_text(m_tmp / "file", "bytes\n");
        test_support::write_text(m_tmp / "at-limit", std::string(64, 'x'));
        test_support::write_text(m_tmp / "over-limit", std::string(65, 'x'));
        fs::create_directory(m_tmp / "folder");
        fs::create_symlink(m_tmp / "file", m_tmp / "link");
        fs::create_symlink("/dev/zero", m_tmp / "zero");
        fs::create_symlink("/dev/stdin", m_tmp / "stdin");
        fs::create_symlink(m_tmp / "fifo", m_tmp / "fifo-link");
        fs::create_symlink(m_tmp / "nowhere", m_tmp / "dangling");
        ::mkfifo((m_tmp / "fifo").c_str(), 0600);
    }
    test_support::TempDir m_tmp{"zavlin-read-file"};
};

TEST_F(ReadFile, EachShapeOfTheOneReader) {
    struct Case {
        std::string name;
        FileReadOptions options;
        std::optional<std::string> bytes;  // nothing: the read fails with `error` and `text`
        int error;
        std::string text;
    };
    const std::string fifo = "not a regular file (a named pipe)";
    const Case cases[] = {
        {"file", {}, "bytes\n", 0, ""},
        {"link", {}, "bytes\n", 0, ""},
        {"link", {.follow_links = false}, std::nullopt, ELOOP, "Too many levels of symbolic links"},
        {"missing", {}, std::nullopt, ENOENT, "No such file or directory"},
        {"dangling", {}, std::nullopt, ENOENT, "No such file or directory"},
        {"folder", {}, std::nullopt, EISDIR, "Is a directory"},
        // Opened without blocking and refused at once, although nobody writes to the pipe.
        {"fifo", {}, std::nullopt, EINVAL, fifo},
        {"fifo-link", {}, std::nullopt, EINVAL, fifo},
        // A device never reaches a read, so an endless one cannot exhaust memory.
        {"zero", {}, std::nullopt, EINVAL, "not a regular file (a character device)"},
        // The tests' standard input is /dev/null; whatever it is, it is no regular file here.
        {"stdin", {}, std::nullopt, EINVAL, "not a regular file (a character device)"},
        {"at-limit", {.max_bytes = 64}, std::string(64, 'x'), 0, ""},
        {"over-limit", {.max_bytes = 64}, std::nullopt, EFBIG, "larger than 64 bytes"},
        {"over-limit", {.max_bytes = k_line_file_limit}, std::string(65, 'x'), 0, ""},
    };
    for (const Case& c : cases) {
        const fs::path path = m_tmp / c.name;
        const auto must = must_read_file(path, c.options);
        const auto maybe = read_file_if_exists(path, c.options);
        EXPECT_EQ(read_file(path, c.options), c.bytes) << c.name;
        if (c.bytes) {
            ASSERT_TRUE(must) << c.name;
            EXPECT_EQ(*must, *c.bytes);
            ASSERT_TRUE(maybe) << c.name;
            EXPECT_EQ(*maybe, c.bytes);
        } else {
            ASSERT_FALSE(must) << c.name;
            EXPECT_EQ(must.error().code.value(), c.error) << c.name;
            EXPECT_EQ(must.error().message(), c.text) << c.name;
            EXPECT_EQ(is_unfit_file(must.error()), c.error == EINVAL || c.error == EFBIG) << c.name;
            // Only a missing file is a normal case for read_file_if_exists.
            EXPECT_EQ(maybe && !maybe->has_value(), c.error == ENOENT) << c.name;
        }
    }
}

// Whatever the read's answer, what it says it saw is what stat says of the path, or nothing when
// it cannot tell.
TEST_F(ReadFile, WhatTheReadSawIsWhatStatSees) {
    struct Case {
        std::string name;
        FileReadOptions options;
        bool told;
    };
    const Case cases[] = {
        {"file", {}, true},
        {"link", {}, true},
        {"missing", {}, true},
        {"dangling", {}, true},
        {"file/inside", {}, true},  // ENOTDIR
        {"folder", {}, true},
        {"fifo", {}, true},
        {"over-limit", {.max_bytes = 64}, true},
        {"link", {.follow_links = false}, false},  // ELOOP: the path is there, but unread
    };
    for (const Case& c : cases) {
        const fs::path path = m_tmp / c.name;
        std::optional<FileSeen> seen;
        FileReadOptions options = c.options;
        options.seen = &seen;
        (void)read_file(path, options);
        ASSERT_EQ(seen.has_value(), c.told) << c.name;
        if (!seen) continue;
        struct stat st {};
        const bool present = ::stat(path.c_str(), &st) == 0;
        EXPECT_EQ(seen->present, present) << c.name;
        if (!present) continue;
        EXPECT_EQ(seen->mtime_seconds, st.st_mtim.tv_sec) << c.name;
        EXPECT_EQ(seen->mtime_nanoseconds, st.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(seen->size, static_cast<std::uint64_t>(st.st_size)) << c.name;
    }
}

TEST_F(ReadFile, LimitsAreNamedInWholeUnits) {
    EXPECT_EQ(must_read_file(m_tmp / "over-limit", {.max_bytes = 0}).error().message(),
              "larger than 0 bytes");
    const std::string big(64 * 1024 + 1, 'x');
    test_support::write_text(m_tmp / "big", big);
    EXPECT_EQ(must_read_file(m_tmp / "big", {.max_bytes = k_line_file_limit}).error().message(),
              "larger than 64 KiB");
    EXPECT_EQ(must_read_file(m_tmp / "big", {.max_bytes = k_document_limit}).value_or(""), big);
}

TEST_F(ReadFile, RelativeToAnOpenFolderAndLargerThanOneBuffer) {
    const std::string big(200 * 1024 + 7, 'x');
    test_support::write_text(m_tmp / "folder" / "big", big);
    const FileDescriptor folder(::open((m_tmp / "folder").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder.valid());
    EXPECT_EQ(read_file("big", {.dir_fd = folder.get()}), big);
#if defined(__linux__)
    // A file that reports no size until read: read to its end, and stopped past the limit.
    EXPECT_FALSE(read_file("/proc/self/comm").value_or("").empty());
    const auto maps = must_read_file("/proc/self/maps", {.max_bytes = 16});
    ASSERT_FALSE(maps);
    EXPECT_EQ(maps.error().code.value(), EFBIG);
#endif
}

}  // namespace
}  // namespace zavlin
