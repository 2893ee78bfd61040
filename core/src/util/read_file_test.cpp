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
        testing::write_text(m_tmp / "file", "bytes\n");
        fs::create_directory(m_tmp / "folder");
        fs::create_symlink(m_tmp / "file", m_tmp / "link");
        ::mkfifo((m_tmp / "fifo").c_str(), 0600);
    }
    testing::TempDir m_tmp{"zavlin-read-file"};
};

TEST_F(ReadFile, EachShapeOfTheOneReader) {
    struct Case {
        std::string name;
        FileReadOptions options;
        std::optional<std::string> bytes;  // nothing: the read fails with `error`
        int error;
    };
    const Case cases[] = {
        {"file", {}, "bytes\n", 0},
        {"link", {}, "bytes\n", 0},
        {"link", {.follow_links = false}, std::nullopt, ELOOP},
        {"missing", {}, std::nullopt, ENOENT},
        {"folder", {}, std::nullopt, EISDIR},
        {"folder", {.regular_only = true}, std::nullopt, EINVAL},
        // Opened without blocking, so the reader returns at once although nobody writes.
        {"fifo", {.regular_only = true}, std::nullopt, EINVAL},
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
            // Only a missing file is a normal case for read_file_if_exists.
            EXPECT_EQ(maybe && !maybe->has_value(), c.error == ENOENT) << c.name;
        }
    }
}

TEST_F(ReadFile, RelativeToAnOpenFolderAndLargerThanOneBuffer) {
    const std::string big(200 * 1024 + 7, 'x');
    testing::write_text(m_tmp / "folder" / "big", big);
    const FileDescriptor folder(::open((m_tmp / "folder").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(folder.valid());
    EXPECT_EQ(read_file("big", {.dir_fd = folder.get()}), big);
#if defined(__linux__)
    // A file that reports no size until read.
    EXPECT_FALSE(read_file("/proc/self/comm").value_or("").empty());
#endif
}

}  // namespace
}  // namespace zavlin
