// Version files that are there but could not be read, as the built programs meet them: with few
// descriptors left, resolution answers right or fails and a rebuilt cache holds only exact
// entries; a version file the user could not read when the cache was built is read by the
// launcher's next call once the user can.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/home.hpp"
#include "model/registry.hpp"
#include "shimdb/read.hpp"
#include "testing/test_home.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using test_support::ChildRun;
using test_support::TestHome;
using test_support::write_text;

// `zavlin` with `args` in `cwd`, allowed `limit` open descriptors as `ulimit -n` allows them.
ChildRun zavlin_with_descriptors(const TestHome& h, int limit, const std::vector<std::string>& args,
                                 const fs::path& cwd) {
    test_support::ChildSpec child = h.zavlin_spec(args, cwd);
    child.args.insert(child.args.begin(), {"-c", "ulimit -n " + std::to_string(limit) +
                                                     " && exec \"$0\" \"$@\"",
                                           child.exe.native()});
    child.exe = "/bin/sh";
    return test_support::run_child(child);
}

// ~/o/.zavlinrc says node 18 and ~/o/m/.tool-versions names pnpm; below them, in the folders of
// ~/o/m/code, 150 projects, every fifth with an .nvmrc saying 20, the global default. Installed:
// node 18 and 20, pnpm 9.
struct ProjectTree {
    TestHome h;
    fs::path code;
    std::vector<fs::path> projects;

    ProjectTree() {
        h.install("node", "18.20.4", {"node"});
        h.install("node", "20.18.0", {"node"});
        h.install("pnpm", "9.1.0", {"pnpm"});
        h.set_defaults({{"node", "20"}});
        write_text(h.user() / "o/.zavlinrc", "node 18\n");
        write_text(h.user() / "o/m/.tool-versions", "pnpm 9.1.0\n");
        code = h.folder("o/m/code");
        for (int i = 0; i < 150; ++i) {
            const fs::path p = code / ("g" + std::to_string(i % 3)) / ("p" + std::to_string(i));
            write_text(p / "package.json", "{}");
            if (i % 5 == 0) write_text(p / ".nvmrc", "20\n");
            projects.push_back(p);
        }
    }
};

// Each entry of shim.db as text (its tools, then its stamps), by folder.
std::map<std::string, std::string> cached_entries(const fs::path& home) {
    std::map<std::string, std::string> out;
    const auto db = read_shim_db(shim_db_path(home));
    EXPECT_TRUE(db) << db.error().message();
    if (!db) return out;
    for (const DecodedShimEntry& entry : db->entries) {
        std::string text;
        for (const DecodedShimTool& tool : entry.tools)
            text += std::string(tool.command) + "=" + std::string(tool.executable) + "\n";
        for (const DecodedShimStamp& stamp : entry.stamps)
            text += std::string(stamp.path) + " " + std::to_string(stamp.mtime_ns) + " " +
                    std::to_string(stamp.size) + "\n";
        out[std::string(entry.path)] = text;
    }
    return out;
}

// The registered projects' runtimes, by folder.
std::map<fs::path, std::vector<ProjectRuntime>> registered_runtimes(const fs::path& home) {
    std::map<fs::path, std::vector<ProjectRuntime>> out;
    const auto registry = load_registry(home);
    EXPECT_TRUE(registry);
    if (registry)
        for (const ProjectRecord& project : registry->projects)
            out[project.path] = project.runtimes;
    return out;
}

// The keys of `got` whose value is not the one `expected` holds, and those of `expected` that
// `got` lacks when `all` says so.
template <class Key, class Value>
std::vector<std::string> differing(const std::map<Key, Value>& got,
                                   const std::map<Key, Value>& expected, bool all = false) {
    std::vector<std::string> out;
    for (const auto& [key, value] : got) {
        const auto it = expected.find(key);
        if (it == expected.end() || it->second != value) out.push_back(fs::path(key).native());
    }
    if (all)
        for (const auto& [key, value] : expected)
            if (!got.contains(key)) out.push_back(fs::path(key).native());
    return out;
}

TEST(FewDescriptors, ResolutionAnswersRightOrFails) {
    ProjectTree t;
    const fs::path project = t.projects[1];
    const std::string node18 = t.h.executable("node", "18.20.4", "node").native();
    const struct {
        std::vector<std::string> args;
        std::string right;  // standard output of an answer
    } commands[] = {
        {{"which", "node"}, node18 + "\n"},
        {{"current", "--json"}, R"("version": "18.20.4")"},
        {{"__exec", "node"}, std::string("runtime") + '\0' + node18 + '\0'},
    };
    for (int limit = 3; limit <= 12; ++limit) {
        for (const auto& command : commands) {
            SCOPED_TRACE(command.args[0] + " with " + std::to_string(limit) + " descriptors");
            const ChildRun run = zavlin_with_descriptors(t.h, limit, command.args, project);
            if (run.status == 0) {
                EXPECT_NE(run.out.find(command.right), std::string::npos) << run.out;
            } else {
                EXPECT_EQ(run.out, "");
                EXPECT_NE(run.err, "");
            }
        }
    }
}

TEST(FewDescriptors, RebuiltCacheAndRegistryHoldOnlyWhatTheyRead) {
    ProjectTree t;
    ASSERT_EQ(t.h.zavlin({"scan", t.code.native()}).status, 0);
    const auto entries = cached_entries(t.h.home());
    const auto runtimes = registered_runtimes(t.h.home());
    ASSERT_EQ(entries.size(), t.projects.size() + 1);  // with the defaults'

    // Whatever each run managed, the cache holds no entry but an exact one (it may hold fewer),
    // and the registry keeps every project with what its version files declare.
    for (int limit = 4; limit <= 16; ++limit) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"rehash"}, std::vector<std::string>{"scan", t.code.native()}}) {
            SCOPED_TRACE(args[0] + " with " + std::to_string(limit) + " descriptors");
            zavlin_with_descriptors(t.h, limit, args, t.h.user());
            EXPECT_EQ(differing(cached_entries(t.h.home()), entries), std::vector<std::string>{});
            EXPECT_EQ(differing(registered_runtimes(t.h.home()), runtimes, true),
                      std::vector<std::string>{});
        }
    }
}

// An .nvmrc saying 18 that the user could not read when the cache was built, and a global default
// of 20: the launcher runs what `which` names while it stays unreadable and once it is readable,
// although making it readable changes neither its time nor its size.
TEST(UnreadableVersionFile, TheLauncherReadsItOnceReadable) {
    TestHome h;
    h.install("node", "18.20.4", {"node"});
    h.install("node", "20.18.0", {"node"});
    h.set_defaults({{"node", "20"}});
    h.install_launcher({"node"});
    const fs::path app = h.folder("dev/app");
    write_text(app / ".nvmrc", "18\n");
    ASSERT_EQ(h.zavlin({"scan", app.native()}).status, 0);
    const std::string node18 = h.executable("node", "18.20.4", "node").native();
    const std::string node20 = h.executable("node", "20.18.0", "node").native();
    const std::map<std::string, std::string> unreadable = {
        {"LD_PRELOAD", ZAVLIN_DENIED_ACCESS_PATH}, {"ZAVLIN_TEST_DENY_READ", ".nvmrc"}};

    const ChildRun rehash = h.zavlin({"rehash"}, h.user(), unreadable);
    ASSERT_EQ(rehash.status, 0) << rehash.err;
    const struct {
        const char* name;
        std::map<std::string, std::string> env;
        std::string runs;
    } calls[] = {
        {"still unreadable", unreadable, node20},
        {"readable", {}, node18},
        {"readable, from the cache", {}, node18},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(h.zavlin({"which", "node"}, app, call.env).out, call.runs + "\n");
        const ChildRun run = h.launch("node", {}, app, call.env);
        EXPECT_EQ(run.fields().at(1), call.runs) << run.err;
    }
}

}  // namespace
}  // namespace zavlin
