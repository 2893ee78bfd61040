/*
 * Checks that DirHandle lists a folder too large for one buffer, keeps its end-of-listing and
 * errno rules, and keeps the folder open after take_folder. Also checks why open fails.
 */
#include "util/dir_handle.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>

#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

TEST(DirHandle, ListsEveryNameAcrossManyReads) {
    test_support::TempDir tmp{"zavlin-dir-handle"};
    // Long names, so the listing takes several reads of the buffer.
    std::set<std::string> expected{".", ".."};
    // Each record takes about 88 bytes, so 2000 of them need several fills of the 32 KiB buffer.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = std::string(60, 'n') + std::to_string(i);
        test_support::write_text(tmp / name, "");
        expected.insert(name);
    }

    DirHandle listing = DirHandle::adopt(
        FileDescriptor(::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    ASSERT_TRUE(listing.valid());
    std::set<std::string> seen;
    while (const dirent* entry = listing.next()) {
        // A name seen twice would mean a record was handed out again across a refill.
        EXPECT_TRUE(seen.insert(entry->d_name).second) << entry->d_name;
        EXPECT_EQ(entry->d_type, std::string_view(entry->d_name).starts_with('.') ? DT_DIR : DT_REG)
            << entry->d_name;
    }
    // errno is 0 after the loop, which tells the end of the listing apart from a failed read.
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(seen, expected);
    // A further read returns 0 from getdents64 again.
    EXPECT_EQ(listing.next(), nullptr);  // stays at the end

    // The folder outlives its listing, for the *at() calls.
    const FileDescriptor folder = listing.take_folder();
    EXPECT_FALSE(listing.valid());
    struct stat st {};
    // The handed-back descriptor still resolves names, so the folder stayed open.
    EXPECT_EQ(::fstatat(folder.get(), (std::string(60, 'n') + "0").c_str(), &st, 0), 0);

    // errno is cleared first, so the codes checked below can only come from open's failures.
    errno = 0;
    EXPECT_FALSE(DirHandle::open(tmp / (std::string(60, 'n') + "0")).valid());
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(DirHandle::open(tmp / "missing").valid());
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace zavlin
