// Files that others control, hostile in every way a file can be (a link to an endless device or
// to standard input, a named pipe, a folder, a file over its size limit), through the built
// programs: every command ends, with a message naming the file, and the runtime the folder
// declares still runs wherever it can.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "testing/git_repo.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::write_text;

// A way to make a file hostile, and what the one reader says about it ("" when it is silently
// absent, as a folder is).
struct Hostility {
    std::string name;
    std::function<void(const fs::path&)> place;
    std::string refusal;
};

std::vector<Hostility> hostilities(std::size_t limit, const std::string& limit_text) {
    const std::string device = "not a regular file (a character device)";
    return {
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         device},
        {"link to /dev/stdin", [](const fs::path& p) { fs::create_symlink("/dev/stdin", p); },
         device},
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file (a named pipe)"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, ""},
        // Sparse: its size alone refuses it, nothing is read.
        {"over the limit",
         [limit](const fs::path& p) {
             write_text(p, "");
             fs::resize_file(p, limit + 1);
         },
         "larger than " + limit_text},
    };
}

class HostileFiles : public ::testing::Test {
protected:
    HostileFiles() {
        m_zv.install("node", "18.20.4", {"node"});
        m_zv.install("node", "20.18.0", {"node"});
        m_zv.set_defaults({{"node", "18"}});
        m_zv.install_launcher({"node"});
        write_text(m_zv.user() / "dev/.nvmrc", "20\n");
        m_app = m_zv.folder("dev/app");
        m_node20 = m_zv.executable("node", "20.18.0", "node");
    }

    // zavlin with git kept to its private settings; each run ends well within the time-out.
    testing::ChildRun zv(const std::vector<std::string>& words) const {
        std::map<std::string, std::string> git;
        for (const auto& setting : testing::private_git_env()) git[setting.name] = setting.value;
        auto spec = m_zv.zavlin_spec(words, m_zv.user());
        for (const auto& [key, value] : git) spec.env[key] = value;
        spec.timeout = std::chrono::seconds(30);
        return testing::run_child(spec);
    }

    testing::TestHome m_zv;
    fs::path m_app, m_node20;
};

TEST_F(HostileFiles, VersionFilesAreSkippedAndNamed) {
    struct File {
        std::string name;
        std::size_t limit;
        std::string limit_text;
    };
    const File files[] = {
        {".nvmrc", 64 * 1024, "64 KiB"},
        {".zavlinrc", 64 * 1024, "64 KiB"},
        {"package.json", 8 * 1024 * 1024, "8 MiB"},
    };
    for (const File& file : files) {
        for (const Hostility& h : hostilities(file.limit, file.limit_text)) {
            SCOPED_TRACE(file.name + " as " + h.name);
            const fs::path hostile = m_app / file.name;
            for (const auto& entry : fs::directory_iterator(m_app)) fs::remove_all(entry.path());
            fs::remove(shim_db_path(m_zv.home()));
            h.place(hostile);

            // current: the outer .nvmrc decides, and the skipped file is named.
            auto run = zv({"current", "--dir", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_THAT(run.out, HasSubstr("20.18.0"));
            if (h.refusal.empty()) {
                EXPECT_EQ(run.err, "");
            } else {
                EXPECT_THAT(run.err, HasSubstr("warning: " + hostile.native() +
                                               "\n  skipped: " + h.refusal + "\n"));
            }
            EXPECT_FALSE(run.timed_out);

            // which: the same answer.
            run = zv({"which", "node", "--dir", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, m_node20.native() + "\n");

            // scan and rehash: the project is registered, the cache written.
            run = zv({"scan", m_app.native()});
            EXPECT_EQ(run.status, 0) << run.err;
            const auto registry = load_registry(m_zv.home());
            ASSERT_TRUE(registry) << registry.error().message();
            ASSERT_EQ(registry->projects.size(), 1u);
            EXPECT_EQ(registry->projects[0].path, m_app);
            run = zv({"rehash"});
            EXPECT_EQ(run.status, 0) << run.err;

            // The launcher: the declared version runs, from the cache or through the tool.
            run = m_zv.launch("node", {}, m_app);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
            EXPECT_FALSE(run.timed_out);
        }
    }
}

TEST_F(HostileFiles, TheHomesFilesAreErrorsNamingThem) {
    const fs::path config = config_path(m_zv.home());
    const fs::path registry = registry_path(m_zv.home());
    for (const Hostility& h : hostilities(64 * 1024 * 1024, "64 MiB")) {
        SCOPED_TRACE(h.name);
        const std::string refusal = h.refusal.empty() ? "Is a directory" : h.refusal;
        // The error line, and the reader's words again as its cause.
        const auto error_for = [&](const fs::path& file) {
            return "error: io error at " + file.native() + ": " + refusal +
                   "\n  caused by: " + refusal + "\n";
        };

        // config.json: every command that opens the context says so, the launcher's hand-over
        // included.
        const std::string good_config = testing::read_text(config);
        fs::remove(config);
        h.place(config);
        auto run = zv({"current"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, error_for(config));
        run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 1);
        EXPECT_THAT(run.err, HasSubstr(error_for(config)));
        fs::remove_all(config);
        write_text(config, good_config);

        // projects.json: the scan and the rehash stop before writing anything.
        fs::remove_all(registry);
        h.place(registry);
        for (const auto& words : {std::vector<std::string>{"scan", m_app.native()},
                                  std::vector<std::string>{"rehash"}}) {
            run = zv(words);
            EXPECT_EQ(run.status, 1) << words[0];
            EXPECT_THAT(run.err, HasSubstr(error_for(registry))) << words[0];
        }
        fs::remove_all(registry);

        // shim.db and shim.stale: an unusable cache, so the launcher hands over, and the
        // declared version runs; the doctor names the file.
        const fs::path db = shim_db_path(m_zv.home());
        fs::remove_all(db);
        h.place(db);
        run = zv({"doctor"});
        EXPECT_THAT(run.out + run.err, HasSubstr("io error at " + db.native() + ": " + refusal));
        const fs::path stale = m_zv.home() / "shim.stale";
        fs::remove_all(stale);
        h.place(stale);
        run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
        EXPECT_THAT(run.err, HasSubstr("zavlin: no usable shim.db, taking the slow path"));
        EXPECT_FALSE(run.timed_out);
        fs::remove_all(db);
        fs::remove_all(stale);
    }
}

// Files the home's machinery creates or truncates are never written through a link in their
// place, which may lead to anyone's file: the launcher goes on without its marker, and a command
// names a lock file that is a symbolic link and stops. (A lock file is never written, so a hard
// link in its place does no harm.)
TEST_F(HostileFiles, LinksInTheHomeAreNeverWrittenThrough) {
    const fs::path victim = m_zv.root() / "victim";
    const fs::path gone = m_zv.root() / "gone";
    const fs::path stale = m_zv.home() / "shim.stale";
    const fs::path lock = registry_lock_path(m_zv.home());
    const struct {
        std::string name;
        std::function<void(const fs::path&)> place;
        bool symbolic;
    } links[] = {
        {"symbolic link", [&](const fs::path& p) { fs::create_symlink(victim, p); }, true},
        {"dangling symbolic link", [&](const fs::path& p) { fs::create_symlink(gone, p); }, true},
        {"hard link", [&](const fs::path& p) { fs::create_hard_link(victim, p); }, false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        write_text(victim, "someone else's");

        // The marker: without a cache the declared version runs through the tool.
        fs::remove(shim_db_path(m_zv.home()));
        link.place(stale);
        const auto run = m_zv.launch("node", {}, m_app);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.fields().at(1), m_node20.native()) << run.err;
        fs::remove(stale);

        if (link.symbolic) {
            fs::remove(lock);
            link.place(lock);
            const auto rehash = zv({"rehash"});
            EXPECT_EQ(rehash.status, 1);
            EXPECT_THAT(rehash.err, HasSubstr("error: io error at " + lock.native() +
                                              ": Too many levels of symbolic links"));
            fs::remove(lock);
        }

        EXPECT_EQ(testing::read_text(victim), "someone else's");
        EXPECT_FALSE(fs::exists(gone));
        fs::remove(victim);
    }
}

}  // namespace
}  // namespace zavlin
