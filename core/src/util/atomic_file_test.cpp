/*
 * Tests the atomic write routine and the sweep of its leftovers against a real folder that the
 * fixture creates for each test. Each test writes through write_file_atomically or its naming
 * seam, then checks the target's bytes, its mode, the error's path and code, and that no name
 * starting with ".tmp" remains beyond those the test planted. Failures are staged with the file
 * system itself: a folder in the target's place, a file in the parent's place, a file size limit
 * in a forked child, and a flock held by this process to stand for a write under way.
 */
#include "util/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.hpp"
#include "util/file_descriptor.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
protected:
    // Binary mode with rdbuf copies the bytes unchanged, so embedded NULs survive the comparison.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Masking with 07777 drops the file type bits, leaving permissions, setuid, setgid and sticky.
    // A failed stat is recorded without stopping the test, and the zeroed struct then gives 0.
    static unsigned mode_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // The names in `dir` that start with ".tmp".
    static std::vector<std::string> temporaries(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().native();
            // rfind starting at position 0 matches ".tmp" only at the start of the name.
            if (name.rfind(".tmp", 0) == 0) names.push_back(name);
        }
        return names;
    }

    // Declared before m_dir so that the folder exists before m_dir copies its path.
    test_support::TempDir m_tmp{"zavlin-atomic"};
    fs::path m_dir = m_tmp.path();
};

TEST_F(AtomicFile, ReplacesContentAndEndsWithMode0600) {
    const fs::path target = m_dir / "config.json";
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    // The nine bytes include a NUL, so a write that stopped at the first NUL would fail the next
    // check.
    ASSERT_TRUE(write_file_atomically(target, std::string("new\0bytes", 9)));
    EXPECT_EQ(read(target), std::string("new\0bytes", 9));
    // The target was 0644 and now carries the temporary's 0600, which shows it was replaced by the
    // rename rather than rewritten in place.
    EXPECT_EQ(mode_of(target), 0600u);
    EXPECT_TRUE(temporaries(m_dir).empty());
    ASSERT_TRUE(write_file_atomically(target, ""));
    EXPECT_EQ(read(target), "");
}

TEST_F(AtomicFile, CreatesTheFolderChain) {
    const fs::path target = m_dir / "a" / "b" / "c" / "file";
    ASSERT_TRUE(write_file_atomically(target, "x"));
    EXPECT_EQ(read(target), "x");
}

TEST_F(AtomicFile, RelativeTargetIsWrittenBesideTheWorkingFolder) {
    const fs::path before = fs::current_path();
    // The working folder is process-wide. It is restored before any ASSERT runs, so a failed check
    // cannot leave later tests inside m_dir.
    fs::current_path(m_dir);
    const auto written = write_file_atomically("sub/rel.txt", "r");
    // The path has an empty parent, which must mean the working folder itself.
    const auto bare = write_file_atomically("bare.txt", "b");
    fs::current_path(before);
    ASSERT_TRUE(written);
    ASSERT_TRUE(bare);
    EXPECT_EQ(read(m_dir / "sub" / "rel.txt"), "r");
    EXPECT_EQ(read(m_dir / "bare.txt"), "b");
}

// A name that is taken, by a file or by a symbolic link (never followed, dangling or not), is
// passed over.
TEST_F(AtomicFile, ExistingTemporaryNameIsSkipped) {
    put(m_dir / ".tmpAAAAAA", "someone else's");
    put(m_dir / "victim", "someone else's");
    fs::create_symlink(m_dir / "victim", m_dir / ".tmpLINKED");
    fs::create_symlink(m_dir / "gone", m_dir / ".tmpGONE00");
    const std::vector<std::string> taken = {".tmpAAAAAA", ".tmpGONE00", ".tmpLINKED"};
    std::vector<unsigned> asked;
    // Records each attempt number and hands out the three taken names first, then a free one, so
    // the write succeeds on attempt 3.
    const auto names = [&](unsigned attempt) {
        asked.push_back(attempt);
        return attempt < taken.size() ? taken[attempt] : std::string(".tmpBBBBBB");
    };
    ASSERT_TRUE(write_file_atomically_with_names(m_dir / "f", "mine", names));
    EXPECT_EQ(read(m_dir / "f"), "mine");
    EXPECT_EQ(read(m_dir / ".tmpAAAAAA"), "someone else's");
    EXPECT_EQ(read(m_dir / "victim"), "someone else's");
    // The dangling link was not followed: writing through it would have created "gone".
    EXPECT_FALSE(fs::exists(m_dir / "gone"));
    // Four calls: one for each taken name and one more for the free name that ends the search.
    EXPECT_EQ(asked, (std::vector<unsigned>{0, 1, 2, 3}));
    std::vector<std::string> left = temporaries(m_dir);
    std::sort(left.begin(), left.end());
    // The three planted names remain, and the write's own temporary is gone after its rename.
    EXPECT_EQ(left, taken);
}

TEST_F(AtomicFile, GivesUpAfterEveryNameExists) {
    put(m_dir / ".tmpAAAAAA", "");
    unsigned calls = 0;
    // Every attempt gets the same taken name, so all k_atomic_write_attempts of them fail.
    const auto result = write_file_atomically_with_names(m_dir / "f", "x", [&](unsigned) {
        ++calls;
        return std::string(".tmpAAAAAA");
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(calls, k_atomic_write_attempts);
    EXPECT_EQ(result.error().path, m_dir);
    EXPECT_EQ(result.error().source.code, std::errc::file_exists);
    EXPECT_EQ(result.error().source.message(),
              "too many temporary files exist at path \"" + m_dir.native() + "\"");
    EXPECT_FALSE(fs::exists(m_dir / "f"));
}

TEST_F(AtomicFile, ParentThatIsAFileFailsNamingTheParent) {
    put(m_dir / "plain", "file");
    // The first case uses a file as the direct parent, the second a path that runs through a file.
    // Both times the error names the parent as given.
    for (const fs::path& parent : {m_dir / "plain", m_dir / "plain" / "deeper"}) {
        const auto result = write_file_atomically(parent / "target", "x");
        ASSERT_FALSE(result) << parent;
        EXPECT_EQ(result.error().path, parent);
    }
    EXPECT_EQ(read(m_dir / "plain"), "file");
}

TEST_F(AtomicFile, FailedRenameKeepsTheTargetAndLeavesNoTemporary) {
    // A non-empty folder cannot be replaced by a file, so the rename fails.
    const fs::path target = m_dir / "taken";
    fs::create_directory(target);
    put(target / "inside", "kept");
    const auto result = write_file_atomically(target, "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().path, target);
    // Renaming a file onto a folder fails with EISDIR.
    EXPECT_EQ(result.error().source.code, std::errc::is_a_directory);
    EXPECT_EQ(read(target / "inside"), "kept");
    EXPECT_TRUE(temporaries(m_dir).empty());
}

TEST_F(AtomicFile, FailedWriteKeepsTheOldContentAndLeavesNoTemporary) {
    // A full disk, played by a file size limit in a child process: makes the write fail with EFBIG.
    const fs::path target = m_dir / "big";
    put(target, "old");
    // The file size limit is set only in the child, so this process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            4, 4
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto result = write_file_atomically(target, "more than four bytes");
        // Assertions in a forked child do not reach this process, so the outcome is folded into
        // the exit status. The message must name a temporary in m_dir.
        const bool ok = !result && result.error().path == target &&
                        result.error().source.code == std::errc::file_too_large &&
                        result.error().source.message().find(" at path \"" + m_dir.native() +
                                                             "/.tmp") != std::string::npos;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(target), "old");
    EXPECT_TRUE(temporaries(m_dir).empty());
}

// A sweep removes the temporaries whose writers are gone; one whose write is under way (its
// lock held, here by this process) stays, and so does everything that only looks like one.
TEST_F(AtomicFile, SweepRemovesOnlyAbandonedTemporaries) {
    put(m_dir / ".tmpKILLED", "left by a kill");
    put(m_dir / ".tmp0dead9", "left by a kill");
    put(m_dir / ".tmpWRITES", "under way");
    // The exclusive flock marks the write as under way. It stays held until `writing` closes at
    // the end of the test.
    const FileDescriptor writing(::open((m_dir / ".tmpWRITES").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writing.get(), LOCK_EX), 0);
    // Names of another form, a folder, a pipe, links (the one followed leads to an abandoned
    // temporary elsewhere) and a second name of a file.
    for (const char* name : {".tmpSHORT", ".tmpTOOLONG", ".tmp-dash-", "other0"})
        put(m_dir / name, "not a temporary");
    // The ".tmpINSIDE" name one level down checks that the sweep does not enter subfolders.
    fs::create_directories(m_dir / ".tmpFOLDER" / ".tmpINSIDE");
    ASSERT_EQ(::mkfifo((m_dir / ".tmpPIPE00").c_str(), 0600), 0);
    fs::create_directories(m_dir / "elsewhere");
    put(m_dir / "elsewhere" / ".tmpTARGET", "left by a kill elsewhere");
    // The link leads to an abandoned temporary elsewhere; the sweep must remove neither the link
    // nor its target.
    fs::create_symlink(m_dir / "elsewhere" / ".tmpTARGET", m_dir / ".tmpLINKED");
    // ".tmpSECOND" shares its file with "other0", so it has another name linked to it.
    fs::create_hard_link(m_dir / "other0", m_dir / ".tmpSECOND");

    sweep_abandoned_temporaries(m_dir);

    std::vector<std::string> left = temporaries(m_dir);
    std::sort(left.begin(), left.end());
    // Only ".tmpKILLED" and ".tmp0dead9" are gone: regular files with six letters or digits after
    // ".tmp", a single name and no lock.
    EXPECT_EQ(left,
              (std::vector<std::string>{".tmp-dash-", ".tmpFOLDER", ".tmpLINKED", ".tmpPIPE00",
                                        ".tmpSECOND", ".tmpSHORT", ".tmpTOOLONG", ".tmpWRITES"}));
    EXPECT_EQ(read(m_dir / ".tmpWRITES"), "under way");
    EXPECT_TRUE(fs::exists(m_dir / ".tmpFOLDER" / ".tmpINSIDE"));
    EXPECT_EQ(read(m_dir / "elsewhere" / ".tmpTARGET"), "left by a kill elsewhere");
}

}  // namespace
}  // namespace zavlin
