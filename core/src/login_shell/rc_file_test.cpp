/*
 * Tests write_rc_block and remove_rc_block_from_file on real files in a temporary folder. It
 * checks the text written for many starting contents. It checks that an unchanged or blockless
 * file is not rewritten, by comparing inodes. It checks that permission bits and chains of
 * symbolic links survive. Unreadable targets must fail with the same message from both calls and
 * leave the home folder's entries as they were.
 */
#include "login_shell/rc_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/home.hpp"
#include "login_shell/rc_block.hpp"
#include "login_shell/rc_path.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;
using test_support::write_text;

// The inode shows whether the file was replaced, since an atomic write puts a new file in its
// place. The mode shows whether the permission bits were restored.
struct FileId {
    ino_t inode = 0;
    mode_t mode = 0;
};

FileId file_id(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Masking with 07777 keeps the permission and setuid/setgid/sticky bits and drops the
    // file-type bits. stat follows links, so a link reports its target.
    return FileId{st.st_ino, static_cast<mode_t>(st.st_mode & 07777)};
}

// Opening a named pipe for reading would block until a writer appears. The tests use one to show
// the read refuses it instead.
void make_fifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// Each test gets its own temporary folder, with "user" as the user's home and ".zavlin" inside it
// as the zavlin home.
class RcFile : public ::testing::Test {
protected:
    fs::path user_home() const { return m_folder.path() / "user"; }
    fs::path home() const { return user_home() / ".zavlin"; }
    fs::path zshrc() const { return user_home() / ".zshrc"; }
    std::string block() const { return render_rc_block(Shell::zsh, shims_dir(home())); }
    // A block for another folder, so writing over it must report updated rather than unchanged.
    std::string moved_block() const { return render_rc_block(Shell::zsh, "/old/.zavlin/bin"); }

    Result<RcOutcome> write(Shell shell = Shell::zsh) {
        return write_rc_block(shell, user_home(), home());
    }

private:
    TempDir m_folder;
};

TEST_F(RcFile, OutcomeNames) {
    EXPECT_EQ(rc_outcome_name(RcOutcome::added), "added");
    EXPECT_EQ(rc_outcome_name(RcOutcome::unchanged), "unchanged");
    EXPECT_EQ(rc_outcome_name(RcOutcome::updated), "updated");
}

TEST_F(RcFile, WritesTheBlock) {
    const std::string b = block();
    const std::string old = moved_block();
    struct Case {
        std::optional<std::string> before;  // none: no rc file
        RcOutcome outcome;
        std::string after;
    };
    // The cases trace the separator and trimming rules. "export A=1\n\n" keeps its empty line and
    // gets another. A block without its final "\n", or followed by " \t\n", is unchanged. Only the
    // first of two old blocks is replaced.
    const Case cases[] = {
        {std::nullopt, RcOutcome::added, b},
        {"", RcOutcome::added, b},
        {"export A=1", RcOutcome::added, "export A=1\n\n" + b},
        {"export A=1\n", RcOutcome::added, "export A=1\n\n" + b},
        {"export A=1\n\n", RcOutcome::added, "export A=1\n\n\n" + b},
        {b, RcOutcome::unchanged, b},
        {b.substr(0, b.size() - 1), RcOutcome::unchanged, b.substr(0, b.size() - 1)},
        {"a\n\n" + b + " \t\n", RcOutcome::unchanged, "a\n\n" + b + " \t\n"},
        {"a\n\n" + old + "b\n", RcOutcome::updated, "a\n\n" + b + "b\n"},
        {"a\n" + old.substr(0, old.size() - 1), RcOutcome::updated, "a\n" + b},
        {"a\n\n" + old + old, RcOutcome::updated, "a\n\n" + b + old},
        // A start marker without an end marker is not a block: a whole one is added after it.
        {"x\n# >>> zavlin >>>\n", RcOutcome::added, "x\n# >>> zavlin >>>\n\n" + b},
    };
    for (const auto& c : cases) {
        // Every case starts without an rc file. Removing a missing file is harmless.
        fs::remove(zshrc());
        if (c.before) write_text(zshrc(), *c.before);
        const auto outcome = write();
        ASSERT_TRUE(outcome) << outcome.error().message();
        EXPECT_EQ(*outcome, c.outcome) << c.before.value_or("(none)");
        EXPECT_EQ(read_text(zshrc()), c.after) << c.before.value_or("(none)");
    }
}

TEST_F(RcFile, AddingTwiceLeavesTheFileAlone) {
    write_text(zshrc(), "export A=1\n");
    ASSERT_EQ(*write(), RcOutcome::added);
    const std::string first = read_text(zshrc());
    const FileId id = file_id(zshrc());

    // The second write finds an identical block. The same inode proves no atomic replace happened.
    const auto again = write();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, RcOutcome::unchanged);
    EXPECT_EQ(read_text(zshrc()), first);
    EXPECT_EQ(file_id(zshrc()).inode, id.inode);  // not even rewritten
}

TEST_F(RcFile, EachShellWritesItsOwnFile) {
    // The fish rc file lies two folders deep. Writing creates those folders, and a new file gets
    // mode 0600.
    ASSERT_EQ(*write(Shell::fish), RcOutcome::added);  // creates .config/fish
    const fs::path config = user_home() / ".config/fish/config.fish";
    EXPECT_EQ(read_text(config), render_rc_block(Shell::fish, shims_dir(home())));
    EXPECT_EQ(file_id(config).mode, 0600u);

    // With only .bashrc present, bash's rc file is .bashrc, and .bash_profile must not be created.
    write_text(user_home() / ".bashrc", "# mine\n");
    ASSERT_EQ(*write(Shell::bash), RcOutcome::added);
    EXPECT_EQ(read_text(user_home() / ".bashrc"),
              "# mine\n\n" + render_rc_block(Shell::bash, shims_dir(home())));
    EXPECT_FALSE(fs::exists(user_home() / ".bash_profile"));
}

TEST_F(RcFile, AnExistingFileKeepsItsMode) {
    // 0600 is what the atomic writer leaves anyway. The other modes show the chmod back to the old
    // bits.
    for (const mode_t mode : {0644u, 0600u, 0640u, 0755u}) {
        write_text(zshrc(), "export A=1\n");
        ASSERT_EQ(::chmod(zshrc().c_str(), mode), 0);
        ASSERT_EQ(*write(), RcOutcome::added);
        EXPECT_EQ(file_id(zshrc()).mode, mode);
        fs::remove(zshrc());
    }
}

TEST_F(RcFile, ALinkedFileIsUpdatedAtItsTarget) {
    // The dotfiles repository holds the real file; .zshrc reaches it through two links, the
    // last one relative.
    const fs::path dotfiles = user_home() / "dotfiles";
    write_text(dotfiles / "zshrc", "export A=1\n");
    ASSERT_EQ(::chmod((dotfiles / "zshrc").c_str(), 0644), 0);
    // The first link is relative, so it resolves against the dotfiles folder. The second is
    // absolute.
    fs::create_symlink("zshrc", dotfiles / "current");
    fs::create_symlink(dotfiles / "current", zshrc());

    ASSERT_EQ(*write(), RcOutcome::added);
    EXPECT_TRUE(fs::is_symlink(zshrc()));
    EXPECT_EQ(fs::read_symlink(zshrc()), dotfiles / "current");
    EXPECT_TRUE(fs::is_symlink(dotfiles / "current"));
    EXPECT_EQ(read_text(dotfiles / "zshrc"), "export A=1\n\n" + block());
    EXPECT_EQ(file_id(dotfiles / "zshrc").mode, 0644u);

    const auto removed = remove_rc_block_from_file(zshrc());
    ASSERT_TRUE(removed);
    EXPECT_TRUE(*removed);
    EXPECT_TRUE(fs::is_symlink(zshrc()));
    EXPECT_EQ(read_text(dotfiles / "zshrc"), "export A=1\n");
    EXPECT_EQ(file_id(dotfiles / "zshrc").mode, 0644u);
}

TEST_F(RcFile, ADanglingLinkIsNamedAndNothingIsWritten) {
    // The link points to a folder that does not exist. Writing must refuse, rather than create
    // dotfiles/ and the file there.
    fs::create_directories(user_home());
    fs::create_symlink("dotfiles/zshrc", zshrc());
    const auto outcome = write();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(), "io error at " + zshrc().native() +
                                             ": a symbolic link to " +
                                             (user_home() / "dotfiles/zshrc").native() +
                                             ", which does not exist; nothing was written");
    EXPECT_TRUE(fs::is_symlink(zshrc()));
    EXPECT_FALSE(fs::exists(user_home() / "dotfiles"));
    // Removing finds no file and no block there: nothing to do, nothing written either.
    const auto removed = remove_rc_block_from_file(zshrc());
    ASSERT_TRUE(removed);
    EXPECT_FALSE(*removed);
    EXPECT_FALSE(fs::exists(user_home() / "dotfiles"));
}

TEST_F(RcFile, UnreadableFilesFailAndStayAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string message_tail;
    };
    // A file of 8 MiB plus one byte is one byte over the read limit. The pipe and /dev/zero would
    // block or never end if they were read, so both are refused by their type.
    const Case cases[] = {
        {"not UTF-8", [](const fs::path& rc) { write_text(rc, "export A='\xFF'\n"); },
         ": stream did not contain valid UTF-8"},
        {"a folder", [](const fs::path& rc) { fs::create_directories(rc); }, ": Is a directory"},
        {"a link loop",
         [](const fs::path& rc) {
             fs::create_directories(rc.parent_path());
             fs::create_symlink(".zshrc", rc);
         },
         ": Too many levels of symbolic links"},
        // Read without blocking and refused at once, whatever stands there.
        {"a named pipe", [](const fs::path& rc) { make_fifo(rc); },
         ": not a regular file (a named pipe)"},
        {"a link to an endless device",
         [](const fs::path& rc) {
             fs::create_directories(rc.parent_path());
             fs::create_symlink("/dev/zero", rc);
         },
         ": not a regular file (a character device)"},
        {"larger than any rc file",
         [](const fs::path& rc) { write_text(rc, std::string(8 * 1024 * 1024 + 1, '#')); },
         ": larger than 8 MiB"},
    };
    for (const auto& c : cases) {
        fs::remove_all(user_home());
        c.make(zshrc());
        // The entries are counted before the calls, so that a failed write leaving anything
        // behind, such as a temporary file, would show.
        const auto before = fs::directory_iterator(user_home());
        const std::size_t entries = std::distance(before, fs::directory_iterator());

        const auto outcome = write();
        ASSERT_FALSE(outcome) << c.what;
        EXPECT_EQ(outcome.error().message(), "io error at " + zshrc().native() + c.message_tail)
            << c.what;
        // Removal reads the same way, so it must fail with exactly the write's message.
        const auto removed = remove_rc_block_from_file(zshrc());
        ASSERT_FALSE(removed) << c.what;
        EXPECT_EQ(removed.error().message(), outcome.error().message());
        EXPECT_EQ(std::distance(fs::directory_iterator(user_home()), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(entries))
            << c.what;
    }
}

TEST_F(RcFile, RemovesTheBlockFromAFile) {
    const std::string b = block();
    struct Case {
        std::optional<std::string> before;
        bool removed;
        std::optional<std::string> after;  // none: still no file
    };
    // A file without a block stays as it was. A removed block that ends the file leaves "a\n".
    const Case cases[] = {
        {std::nullopt, false, std::nullopt},
        {"export A=1\n", false, "export A=1\n"},
        {b, true, ""},
        {"a\n\n" + b + "\nb\n", true, "a\n\nb\n"},
        {"a\n\n" + b, true, "a\n"},
    };
    for (const auto& c : cases) {
        fs::remove(zshrc());
        if (c.before) write_text(zshrc(), *c.before);
        const auto removed = remove_rc_block_from_file(zshrc());
        ASSERT_TRUE(removed) << removed.error().message();
        EXPECT_EQ(*removed, c.removed);
        if (c.after) {
            EXPECT_EQ(read_text(zshrc()), *c.after);
        } else {
            EXPECT_FALSE(fs::exists(zshrc()));
        }
    }
}

TEST_F(RcFile, RemovalWithoutABlockDoesNotRewrite) {
    write_text(zshrc(), "export A=1\n");
    const FileId id = file_id(zshrc());
    // Finding no block means no write, so the inode stays the same.
    ASSERT_FALSE(*remove_rc_block_from_file(zshrc()));
    EXPECT_EQ(file_id(zshrc()).inode, id.inode);
}

}  // namespace
}  // namespace zavlin
