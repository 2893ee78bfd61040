// The built launcher run as a real process against temporary homes.

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "shimdb/layout.hpp"
#include "shimdb/string_interner.hpp"
#include "testing/launcher_fixture.hpp"
#include "testing/test_home.hpp"

namespace zavlin::shim::fixture {
namespace {
namespace fs = std::filesystem;
using Fields = std::vector<std::string>;

// Matches whole lines only. The leading newline lets the first line match, and the line must end
// in a newline. So "b" is found in "a\nb\n" but not in "ab\n", nor as a last line left
// unterminated.
bool has_line(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// `bytes` with the `width`-byte little-endian field at `offset` of entry `index` set to `value`.
std::string with_entry_field(std::string bytes, std::uint32_t index, std::size_t offset,
                             std::uint32_t value, int width) {
    // The field sits past the header and `index` whole entries. Bytes are written low byte first,
    // so 0xFFFF with width 2 becomes two 0xFF bytes. Callers keep at + width inside `bytes`, since
    // operator[] does not check it.
    const std::size_t at = k_shim_db_header_size + k_shim_db_entry_size * index + offset;
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A cache whose entry for `dir` runs `tool` and watches `stamps` files that do not exist, all
// recorded under one long path text: sound runs, but more text than the file holds.
std::string long_stamp_list(const std::string& cli, const ShimDbHomes& homes, const fs::path& dir,
                            const fs::path& tool, std::uint16_t stamps) {
    // Strings are interned before any record is built so that each record can hold its text's
    // place in the string table, which is appended last.
    StringInterner strings;
    ShimDbHeader header;
    header.cli_path = intern_string(strings, cli);
    header.zavlin_home = intern_string(strings, homes.zavlin_home);
    header.zavlin_home_real = intern_string(strings, homes.zavlin_home_real);
    header.user_home = intern_string(strings, homes.user_home);
    header.user_home_real = intern_string(strings, homes.user_home_real);
    // The global entry, keyed by the empty path, has all its counts zero.
    const ShimDbEntry global{intern_string(strings, ""), 0, 0, 0, 0};
    // The project entry takes the one tool record and all `stamps` stamp records, each list
    // starting at the first.
    ShimDbEntry project{intern_string(strings, dir.native()), 1, 0, stamps, 0};
    const ShimDbTool node{intern_string(strings, "node"), intern_string(strings, tool.native())};
    // One interned text is shared by every stamp, and no file of that name is made, so each stamp
    // names a missing file.
    const ShimDbText missing = intern_string(strings, "/" + std::string(4000, 'a'));

    header.magic = {'Z', 'V', 'L', 'N'};
    header.version = k_shim_db_version;
    header.entry_count = 2;
    // The tables follow one another without gaps. With 2000 stamps, the string table starts 2000
    // stamp records past the stamp table.
    header.entry_table = k_shim_db_header_size;
    header.tool_table = header.entry_table + 2 * k_shim_db_entry_size;
    header.stamp_table = header.tool_table + k_shim_db_tool_size;
    header.string_table = header.stamp_table + k_shim_db_stamp_size * stamps;
    std::string out;
    append_shim_db_header(out, header);
    append_shim_db_entry(out, global);
    append_shim_db_entry(out, project);
    append_shim_db_tool(out, node);
    for (std::uint16_t k = 0; k < stamps; ++k) append_shim_db_stamp(out, {missing, 0, 0});
    // The append order matches the offsets set above: header, two entries, one tool, the stamps,
    // then the strings.
    return out + strings.bytes;
}

// The six version-file stamps of a project folder, as the rebuild records them.
std::vector<ShimStamp> folder_stamps(const fs::path& dir) {
    // Every name is stamped whether or not its file exists, so creating a missing one later also
    // shows as a change.
    std::vector<ShimStamp> out;
    for (const char* name :
         {".bun-version", ".node-version", ".nvmrc", ".tool-versions", ".zavlinrc", "package.json"})
        out.push_back(stamp_of(dir / name));
    return out;
}

class Launcher : public LauncherHome {
protected:
    void SetUp() override {
        // The base set-up runs first. The runtimes, the CLI and the folders below are made with
        // its helpers.
        LauncherHome::SetUp();
        m_node18 = runtime("node", "18.0.0", "node");
        m_node20 = runtime("node", "20.0.0", "node");
        m_node22 = runtime("node", "22.0.0", "node");
        // node 22 and npm 22 are two executables of one runtime version.
        m_npm22 = runtime("node", "22.0.0", "npm");
        m_cli = install_cli();
        m_project = m_machine.folder("p");
        m_inner = m_machine.folder("p/a");
        m_deep = m_machine.folder("p/a/b");
    }

    // Global default node 18; project p on node 20; p/a on node 22 (node and npm).
    ShimEntryMap layered() const {
        // p/a/b gets no entry, so lookups from it must climb to p/a. Stamps are read when this
        // runs, so callers build the map only after writing the files it should capture.
        ShimEntryMap db;
        db[""] = {{{"node", m_node18}}, {stamp_of(m_home / "config.json")}};
        db[m_project.string()] = {{{"node", m_node20}}, folder_stamps(m_project)};
        db[m_inner.string()] = {{{"node", m_node22}, {"npm", m_npm22}}, folder_stamps(m_inner)};
        return db;
    }

    // Reads the marker the slow path leaves. The tests expect it to hold the name of the tool that
    // missed.
    std::string stale() const { return test_support::read_text(m_home / "shim.stale"); }

    fs::path m_node18, m_node20, m_node22, m_npm22, m_cli, m_project, m_inner, m_deep;
};

TEST_F(Launcher, FindsToolAndHomeFromHowItWasStarted) {
    write_db(layered());
    const fs::path other = m_root / "elsewhere";
    struct Case {
        const char* name;
        std::string argv0;
        std::string command;  // the hard link executed
        std::map<std::string, std::string> env;
        std::string tool, home;
    };
    // argv0 decides unless it yields no tool name (empty, zavlin-shim, or ending in ".."), and
    // then the executed link's name decides. An empty ZAVLIN_HOME falls back to the executable's
    // location. A set one is reported byte for byte, trailing slash included.
    const Case cases[] = {
        {"argv0 names the tool", "node", "node", {}, "node", m_home.string()},
        {"argv0 with folders", "/some/where/npm", "node", {}, "npm", m_home.string()},
        {"argv0 zavlin-shim, link name decides", "zavlin-shim", "npm", {}, "npm", m_home.string()},
        {"argv0 empty", "", "npm", {}, "npm", m_home.string()},
        {"argv0 ending in ..", "x/..", "npm", {}, "npm", m_home.string()},
        {"ZAVLIN_HOME empty is unset",
         "node",
         "node",
         {{"ZAVLIN_HOME", ""}},
         "node",
         m_home.string()},
        {"ZAVLIN_HOME as set",
         "node",
         "node",
         {{"ZAVLIN_HOME", other.string() + "/"}},
         "node",
         other.string() + "/"},
    };
    for (const auto& c : cases) {
        // launch builds the child for a command link and a working folder; argv0 and the
        // environment are then overridden per case.
        test_support::ChildSpec r = launch(c.command, m_user);
        r.argv0 = c.argv0;
        for (const auto& [k, v] : c.env) r.env[k] = v;
        const test_support::ChildRun result = test_support::run_child(r);
        EXPECT_TRUE(has_line(result.err, "zavlin: tool=" + c.tool)) << c.name << "\n" << result.err;
        EXPECT_TRUE(has_line(result.err, "zavlin: home=" + c.home)) << c.name << "\n" << result.err;
        EXPECT_TRUE(has_line(result.err, "zavlin: cwd=" + m_user.string())) << c.name;
    }
}

TEST_F(Launcher, RelativeStartFindsTheSameHome) {
    write_db(layered());
    test_support::ChildSpec r;
    r.exe = "./node";
    // Called for the link it makes under the home's bin folder, which "./node" then names relative
    // to the working folder.
    command("node");
    r.cwd = m_home / "bin";
    r.env = base_env();
    const test_support::ChildRun result = test_support::run_child(r);
    EXPECT_TRUE(has_line(result.err, "zavlin: home=" + m_home.string())) << result.err;
    // The relative start is made absolute against bin, and two levels up still reaches the home.
    // Since bin lies under no project, the global node 18 runs.
    EXPECT_EQ(result.fields().at(1), m_node18.string());
}

TEST_F(Launcher, InvokedDirectlyIsFatal) {
    fs::create_directories(m_home / "libexec");
    // A hard link named zavlin-shim, started with the same argv0, so neither source gives a tool
    // name.
    fs::create_hard_link(ZAVLIN_SHIM_BINARY, m_home / "libexec" / "zavlin-shim");
    test_support::ChildSpec r;
    r.exe = m_home / "libexec" / "zavlin-shim";
    r.argv0 = "zavlin-shim";
    r.cwd = m_root;
    r.env = base_env();
    const test_support::ChildRun result = test_support::run_child(r);
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(
        result.err,
        "zavlin: zavlin-shim was invoked directly.\nIt stands in for a command such as `node`; "
        "run that command instead, or `zavlin setup` to install the shims.\n");
}

TEST_F(Launcher, DebugFlagIsRawBytes) {
    write_db(layered());
    struct Case {
        std::optional<std::string> value;
        bool traces;
    };
    // Only unset, empty and exactly "0" keep standard error empty; any other bytes turn tracing
    // on.
    const Case cases[] = {{std::nullopt, false}, {"", false},     {"0", false},
                          {"00", true},          {"false", true}, {"1", true}};
    for (const auto& c : cases) {
        test_support::ChildSpec r = launch("node", m_user);
        // launch sets ZAVLIN_DEBUG itself, so it is erased before each case sets its own value or
        // none.
        r.env.erase("ZAVLIN_DEBUG");
        if (c.value) r.env["ZAVLIN_DEBUG"] = *c.value;
        const test_support::ChildRun result = test_support::run_child(r);
        EXPECT_EQ(result.status, 0) << c.value.value_or("unset");
        EXPECT_EQ(result.err.empty(), !c.traces) << c.value.value_or("unset") << "\n" << result.err;
    }
}

TEST_F(Launcher, AnswersFromTheNearestEntry) {
    write_db(layered());
    // p/a/b has no entry of its own, so the walk reaches p/a, whose node 22 runs. The fake runtime
    // prints its role, its path, its working folder and its arguments.
    const test_support::ChildRun result = run("node", {"-v"}, m_deep);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.fields(), (Fields{"runtime", m_node22.string(), m_deep.string(), "-v"}));
    EXPECT_TRUE(has_line(result.err, "zavlin: cache hit for " + m_inner.string())) << result.err;
    EXPECT_TRUE(has_line(result.err, "zavlin: exec " + m_node22.string())) << result.err;
    // A cache hit leaves no stale marker.
    EXPECT_FALSE(fs::exists(m_home / "shim.stale"));
}

TEST_F(Launcher, ChecksVersionFilesAndStamps) {
    struct Case {
        const char* name;
        std::function<void()> before_rebuild;  // changes captured by the cache
        std::function<void()> after_rebuild;   // changes the cache does not know about
        fs::path cwd;
        std::string answer;  // the runtime that runs, or "cli"
        std::string trace;   // a line expected on standard error
    };
    // The trace expected when the .nvmrc of p/a no longer matches its stamp.
    const std::string nvmrc_changed =
        (m_inner / ".nvmrc").string() + " changed since the cache was built";
    // A version file in an unstamped folder below the entry sends the call to the CLI, while a
    // dangling link there is ignored. A stamped file counts as changed on new content, on being
    // created, or on a new modification time alone.
    const Case cases[] = {
        {"version file in the working folder", [] {},
         [&] { test_support::write_text(m_deep / ".nvmrc", "20"); }, m_deep, "cli",
         "zavlin: a config file exists below the cached entry; slow path"},
        {"dangling link does not count", [] {},
         [&] { fs::create_symlink(m_root / "nowhere", m_deep / "package.json"); }, m_deep,
         m_node22.string(), "zavlin: exec " + m_node22.string()},
        {"stamped version file unchanged",
         [&] { test_support::write_text(m_inner / ".nvmrc", "22"); }, [] {}, m_deep,
         m_node22.string(), "zavlin: cache hit for " + m_inner.string()},
        {"stamped version file rewritten",
         [&] { test_support::write_text(m_inner / ".nvmrc", "22"); },
         [&] { test_support::write_text(m_inner / ".nvmrc", "18\n"); }, m_deep, "cli",
         "zavlin: " + nvmrc_changed},
        {"absent file created", [] {}, [&] { test_support::write_text(m_inner / ".nvmrc", "18"); },
         m_deep, "cli", "zavlin: " + nvmrc_changed},
        {"stamped file touched, same content",
         [&] {
             test_support::write_text(m_inner / "package.json", "{}");
             // The time is moved an hour back so that the later touch to now differs from the
             // stamp even with coarse file times.
             fs::last_write_time(m_inner / "package.json",
                                 fs::file_time_type::clock::now() - std::chrono::hours(1));
         },
         [&] { fs::last_write_time(m_inner / "package.json", fs::file_time_type::clock::now()); },
         m_deep, "cli",
         "zavlin: " + (m_inner / "package.json").string() + " changed since the cache was built"},
        {"working folder is the entry: stamps decide", [] {},
         [&] { test_support::write_text(m_inner / ".nvmrc", "18"); }, m_inner, "cli",
         "zavlin: " + nvmrc_changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only files are removed, not the nested folders, so each case starts with no version
        // files in p, p/a or p/a/b.
        for (const fs::path& dir : {m_project, m_inner, m_deep})
            for (const auto& entry : fs::directory_iterator(dir))
                if (!entry.is_directory()) fs::remove(entry.path());
        c.before_rebuild();
        // layered() reads the stamps here, after before_rebuild, so its changes are in the cache
        // and after_rebuild's are not.
        write_db(layered());
        c.after_rebuild();
        const test_support::ChildRun result = run("node", {}, c.cwd);
        ASSERT_EQ(result.status, 0) << result.err;
        const Fields got = result.fields();
        ASSERT_GE(got.size(), 2u);
        // A runtime answer is compared by its path in the second field, a hand-over by the role
        // "cli".
        EXPECT_EQ(got[0] == "cli" ? "cli" : got[1], c.answer);
        EXPECT_TRUE(has_line(result.err, c.trace)) << result.err;
    }
}

TEST_F(Launcher, GlobalDefaultsBelowTheUsersHome) {
    const fs::path deep = m_machine.folder("x/y");
    ShimEntryMap db = layered();
    write_db(db);

    // x/y lies under no project entry, so the global default node 18 answers.
    test_support::ChildRun result = run("node", {}, deep);
    EXPECT_EQ(result.fields().at(1), m_node18.string());
    EXPECT_TRUE(has_line(result.err, "zavlin: no project entry, using global defaults"))
        << result.err;

    // A version file below the user's home, or in it: resolution reads both, so the tool
    // decides.
    const std::string below = "zavlin: a config file exists below the cached entry; slow path";
    // A file in a folder between the working folder and the user's home, and one in the home
    // itself, each force the slow path.
    for (const fs::path& file : {m_user / "x" / ".tool-versions", m_user / ".nvmrc"}) {
        test_support::write_text(file, "nodejs 20");
        result = run("node", {}, deep);
        EXPECT_EQ(result.fields().at(0), "cli") << file;
        EXPECT_TRUE(has_line(result.err, below)) << file;
        fs::remove(file);
    }
    // The .nvmrc is put back for the run without HOME below.
    test_support::write_text(m_user / ".nvmrc", "18");

    // Without HOME the zavlin home is the stop folder, and the walk goes on up to the root.
    test_support::ChildSpec r = launch("node", deep);
    r.env.erase("HOME");
    fs::remove(m_user / "x" / ".tool-versions");
    result = test_support::run_child(r);
    EXPECT_EQ(result.fields().at(0), "cli")
        << "the .nvmrc in the user folder now lies below the stop";
}

TEST_F(Launcher, AnswersOnlyForTheHomesItWasBuiltFor) {
    const fs::path recorded = m_root / "recorded-zavlin";
    write_recorder(recorded, "recorded");
    // The user folder is also reached through a link; the folder above its real path holds a
    // version file, which resolution never reads for the folders inside the user's home.
    fs::create_directory_symlink(m_root, m_root / "linked");
    const std::string user = m_user.string();
    // The user folder as reached through the "linked" symlink to the root.
    const std::string linked_user = (m_root / "linked" / m_user.filename()).string();
    // A version file in the root, above the user folder. It counts only when the walk does not
    // stop at the user's home.
    test_support::write_text(m_root / ".nvmrc", "20");
    const fs::path cwd = m_machine.folder("x");
    const std::string home = m_home.string(), other = (m_root / "other").string();
    const std::string exec18 = "zavlin: exec " + m_node18.string();
    struct Case {
        const char* name;
        ShimDbHomes built_for;
        std::string user_home;  // $HOME of the call
        std::string answer;     // the runtime that runs, "cli" or "recorded"
        std::string trace;
    };
    // The built-for homes are, in order, the zavlin home, its real path, the user's home and its
    // real path. Another $HOME hands over to the recorded CLI, while another zavlin home uses the
    // home's own. $HOME matches despite doubled separators, and by either recorded path.
    const Case cases[] = {
        {"the homes it was built for", homes(), user, m_node18.string(), exec18},
        {"$HOME written otherwise", homes(), user + "//", m_node18.string(), exec18},
        {"another $HOME",
         {home, home, other, other},
         user,
         "recorded",
         "zavlin: shim.db was built for another HOME; slow path"},
        // A copy of the home: the recorded CLI is the other home's too.
        {"another zavlin home",
         {other, other, user, user},
         user,
         "cli",
         "zavlin: shim.db was built for another zavlin home; slow path"},
        {"the zavlin home by its real path",
         {other, home, user, user},
         user,
         m_node18.string(),
         exec18},
        {"$HOME through a link",
         {home, home, linked_user, user},
         linked_user,
         m_node18.string(),
         exec18},
        {"$HOME by the real path of the one built for",
         {home, home, linked_user, user},
         user,
         m_node18.string(),
         exec18},
        // Without the real path the walk never meets the home, and the .nvmrc above it counts.
        {"$HOME through a link, its real path unknown",
         {home, home, linked_user, linked_user},
         linked_user,
         "recorded",
         "zavlin: a config file exists below the cached entry; slow path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case re-encodes the cache for its own homes, with the recorded CLI written in.
        write_raw_db(encode_shim_db(layered(), 1, recorded.string(), c.built_for));
        const test_support::ChildRun result = run("node", {}, cwd, {{"HOME", c.user_home}});
        const Fields got = result.fields();
        ASSERT_GE(got.size(), 2u) << result.err;
        // The runtime's path when one ran, else the role printed by the CLI that ran.
        EXPECT_EQ(got[0] == "runtime" ? got[1] : got[0], c.answer) << result.err;
        EXPECT_TRUE(has_line(result.err, c.trace)) << result.err;
    }
}

TEST_F(Launcher, MissingAnswersTakeTheSlowPathWithTheRecordedCli) {
    const fs::path recorded = m_root / "recorded-zavlin";
    write_recorder(recorded, "recorded");
    struct Case {
        const char* name;
        ShimEntryMap db;
        std::string tool;
        fs::path cwd;
        std::string trace;  // "" when none is expected
    };
    ShimEntryMap projects_only = layered();
    projects_only.erase("");
    ShimEntryMap duplicate = layered();
    // A second npm record, naming node 20, placed before p/a's own.
    duplicate[m_inner.string()].tools.insert(duplicate[m_inner.string()].tools.begin(),
                                             {"npm", m_node20});
    // deno has no record in p/a. With the global entry erased, the root has no entry at all, and
    // no trace about an entry is required.
    const Case cases[] = {
        {"no answer for the tool", layered(), "deno", m_deep,
         "zavlin: the cached entry has no answer for `deno`"},
        {"no entry at all", projects_only, "node", m_root, ""},
    };
    // The deno link is made once, before the cases run.
    command("deno");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_db(c.db, recorded.string());
        const test_support::ChildRun result = run(c.tool, {"x"}, c.cwd);
        // The CLI receives __exec, the tool name, "--" and the arguments untouched.
        EXPECT_EQ(result.fields(),
                  (Fields{"recorded", recorded.string(), "__exec", c.tool, "--", "x"}));
        if (!c.trace.empty()) {
            EXPECT_TRUE(has_line(result.err, c.trace)) << result.err;
        }
        EXPECT_TRUE(has_line(result.err, "zavlin: slow path via " + recorded.string()))
            << result.err;
        EXPECT_EQ(stale(), c.tool);
    }

    // Two records for one name: the first wins.
    write_db(duplicate);
    command("npm");
    // The first npm record, node 20, runs, not the later node 22.
    EXPECT_EQ(run("npm", {}, m_deep).fields().at(1), m_node20.string());

    // A recorded CLI that is gone: the home's own is used.
    write_db(layered(), (m_root / "gone").string());
    const test_support::ChildRun result = run("deno", {}, m_deep);
    EXPECT_EQ(result.fields().at(1), m_cli.string());
}

TEST_F(Launcher, UnusableCacheUsesTheHomesCli) {
    const fs::path recorded = m_root / "recorded-zavlin";
    write_recorder(recorded, "recorded");
    const std::string good = encode_shim_db(layered(), 1, recorded.string(), homes());
    std::string later_format = good;
    // Byte 4 holds the format version here; one above and one below are both unusable.
    later_format[4] = k_shim_db_version + 1;
    std::string previous_format = good;
    previous_format[4] = k_shim_db_version - 1;
    std::string magic = good;
    // The first byte of the magic is changed.
    magic[0] = 'X';
    std::string tool_table_past_end = good;
    // Bytes 16 and 17 are set to all ones, which the case name says puts the tool table past the
    // end.
    tool_table_past_end[16] = static_cast<char>(0xFF);
    tool_table_past_end[17] = static_cast<char>(0xFF);
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no file
    };
    // Every case, from no file to a cut or altered header, ends at the home's CLI, not at the
    // recorded one.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"47 bytes", good.substr(0, 47)},
        {"wrong magic", magic},
        {"a later format", later_format},
        {"the previous format", previous_format},
        {"cut inside the entry table", good.substr(0, 60)},
        {"tool table past the end", tool_table_past_end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_home / "shim.db");
        fs::remove(m_home / "shim.stale");
        if (c.bytes) write_raw_db(*c.bytes);
        // An empty argument is passed as well, to show that it survives the hand-over.
        const test_support::ChildRun result = run("node", {"--inspect", ""}, m_deep);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.fields(),
                  (Fields{"cli", m_cli.string(), "__exec", "node", "--", "--inspect", ""}));
        // Standard error must hold exactly the three trace lines, the unusable-cache line and the
        // hand-over line.
        EXPECT_EQ(result.err, "zavlin: tool=node\nzavlin: home=" + m_home.string() +
                                  "\nzavlin: cwd=" + m_deep.string() +
                                  "\nzavlin: no usable shim.db, taking the slow path\n"
                                  "zavlin: slow path via " +
                                  m_cli.string() + "\n");
        EXPECT_EQ(stale(), "node");
    }
}

TEST_F(Launcher, DamagedEntriesTakeTheSlowPathWithTheRecordedCli) {
    const fs::path recorded = m_root / "recorded-zavlin";
    write_recorder(recorded, "recorded");
    const std::string good = encode_shim_db(layered(), 1, recorded.string(), homes());
    // Entries in byte order: "", p (node 20: tool 1, stamps 1-6), p/a (node 22 and npm: tools
    // 2-3, stamps 7-12).
    constexpr std::uint32_t inner = 2;
    const std::string damaged = "zavlin: the cached entry is damaged; slow path";
    struct Case {
        const char* name;
        std::string bytes;
        std::string trace;  // "" when none is expected
    };
    const Case cases[] = {
        // One flipped bit: p/a's tools start at p's, which would run node 20.
        {"flipped first tool", with_entry_field(good, inner, 8, 1, 4), damaged},
        // p/a's stamps start at p's, which would check the wrong folder's files.
        {"flipped first stamp", with_entry_field(good, inner, 16, 1, 4), damaged},
        {"amplified tool count", with_entry_field(good, inner, 6, 0xFFFF, 2), damaged},
        {"amplified stamp count", with_entry_field(good, inner, 12, 0xFFFF, 2), damaged},
        // 2,000 stamps of a 4,000-byte path: each would be checked in turn.
        {"long stamp list", long_stamp_list(recorded.string(), homes(), m_deep, m_node22, 2000),
         ""},
    };
    // Damaged entries, unlike an unusable file, still hand over to the recorded CLI.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_raw_db(c.bytes);
        const test_support::ChildRun result = run("node", {"x"}, m_deep);
        EXPECT_EQ(result.fields(),
                  (Fields{"recorded", recorded.string(), "__exec", "node", "--", "x"}))
            << result.err;
        if (!c.trace.empty()) {
            EXPECT_TRUE(has_line(result.err, c.trace)) << result.err;
        }
        // No case may run until the child's time limit, the long stamp list included.
        EXPECT_FALSE(result.timed_out);
    }
    // The intact file answers from the cache.
    write_raw_db(good);
    // The same cache left intact answers node 22 from p/a.
    EXPECT_EQ(run("node", {}, m_deep).fields().at(1), m_node22.string());
}

TEST_F(Launcher, AnExecutableThatIsGoneTakesTheSlowPath) {
    struct Case {
        const char* name;
        fs::path cached;  // what the cache says p/a runs
    };
    const fs::path removed = m_root / "removed-node";
    // removed-node never exists. The node 20 runtime is a file, so a path through it fails as not
    // a folder.
    const Case cases[] = {
        {"missing file (ENOENT)", removed},
        {"a file where a folder was (ENOTDIR)", m_node20 / "node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShimEntryMap db = layered();
        db[m_inner.string()].tools = {{"node", c.cached}};
        write_db(db);
        const test_support::ChildRun result = run("node", {"x"}, m_deep);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.fields(), (Fields{"cli", m_cli.string(), "__exec", "node", "--", "x"}));
        EXPECT_TRUE(has_line(result.err, "zavlin: " + c.cached.string() + " is gone; slow path"))
            << result.err;
        EXPECT_EQ(stale(), "node");
    }
}

TEST_F(Launcher, TruncatedCacheAlwaysRunsSomething) {
    const std::string good = encode_shim_db(layered(), 1, m_cli.string(), homes());
    // The intact file's header places cuts at and around each table's start.
    const auto header = read_shim_db_header(ShimDbReader(good));
    ASSERT_TRUE(header);
    // Cuts inside and at the edges of every part of the file.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{47}, std::size_t{48}, std::size_t{60},
          std::size_t{header->tool_table} - 1, std::size_t{header->tool_table},
          std::size_t{header->stamp_table} + 5, std::size_t{header->string_table},
          std::size_t{header->string_table} + 30, good.size() - 20, good.size() - 1}) {
        write_raw_db(good.substr(0, length));
        const test_support::ChildRun result = run("node", {}, m_deep);
        ASSERT_EQ(result.status, 0) << length << "\n" << result.err;
        const Fields got = result.fields();
        ASSERT_FALSE(got.empty()) << length;
        // Every cut either runs a runtime or hands over to the CLI, and exits 0.
        EXPECT_TRUE(got[0] == "cli" || got[0] == "runtime") << length;
    }
}

TEST_F(Launcher, ArgumentsArriveByteForByte) {
    write_db(layered());
    // Spaces, an empty string, bytes that are not UTF-8, "--" and a lone space.
    const std::vector<std::string> args{"two words", "", "\xFF\xFE not utf-8", "-v", "--",
                                        "--flag=1",  " "};
    Fields expected{"runtime", m_node22.string(), m_deep.string()};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(run("node", args, m_deep).fields(), expected);

    // A version file in the working folder forces the hand-over, whose arguments follow "--"
    // unchanged.
    test_support::write_text(m_deep / ".nvmrc", "20");
    Fields handed{"cli", m_cli.string(), "__exec", "node", "--"};
    handed.insert(handed.end(), args.begin(), args.end());
    EXPECT_EQ(run("node", args, m_deep).fields(), handed);
}

TEST_F(Launcher, DeletedWorkingFolderStartsAtTheRoot) {
    write_db(layered());
    const fs::path gone = m_machine.folder("p/a/gone");
    test_support::ChildSpec r = launch("node", gone);
    // The working folder is removed before the launcher starts, so the system cannot report it.
    r.remove_cwd = true;
    const test_support::ChildRun result = test_support::run_child(r);
    // The walk then starts at the root instead.
    EXPECT_TRUE(has_line(result.err, "zavlin: cwd=/")) << result.err;
    const Fields got = result.fields();
    ASSERT_GE(got.size(), 2u) << result.err;
    // From "/" nothing but the global defaults can apply (or the slow path when the root
    // itself holds a version file).
    EXPECT_TRUE(got[1] == m_node18.string() || got[0] == "cli") << got[1];
}

TEST_F(Launcher, SlowPathWithoutCliIsFatal) {
    fs::remove(m_cli);
    // Both the home's CLI and the recorded one are gone.
    write_db(layered(), (m_root / "gone").string());
    // The .nvmrc forces the slow path, which has nothing to run.
    test_support::write_text(m_deep / ".nvmrc", "20");
    const test_support::ChildRun result = run("node", {}, m_deep);
    EXPECT_EQ(result.status, 127);
    EXPECT_TRUE(
        result.err.ends_with("zavlin: no cached answer for `node` and the zavlin CLI is missing.\n"
                             "Reinstall the shims with `zavlin setup`.\n"))
        << result.err;
    // The marker is still written even though nothing could run.
    EXPECT_EQ(stale(), "node");
}

TEST_F(Launcher, FailedExecsAreFatal) {
    // A resolved executable without execute permission.
    fs::permissions(m_node22, fs::perms(0644));
    write_db(layered());
    // ZAVLIN_DEBUG=0 turns tracing off, so standard error holds only the failure.
    test_support::ChildRun result = run("node", {}, m_deep, {{"ZAVLIN_DEBUG", "0"}});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.err, "zavlin: `node` resolved to " + m_node22.string() +
                              " but it could not be executed: Permission denied (os error 13)\n"
                              "Reinstall that version: zavlin install \xE2\x80\xA6\n");

    // The command-line tool without execute permission.
    fs::remove(m_home / "shim.db");
    // Without shim.db the call goes to the CLI, which is now not executable either.
    fs::permissions(m_cli, fs::perms(0644));
    result = run("node", {}, m_deep, {{"ZAVLIN_DEBUG", "0"}});
    EXPECT_EQ(result.status, 127);
    EXPECT_EQ(result.err,
              "zavlin: could not run " + m_cli.string() + ": Permission denied (os error 13)\n");
}

TEST_F(Launcher, MarkerFailureDoesNotStopTheHandOver) {
    // A folder in the marker's place, which cannot be opened as a file.
    fs::create_directories(m_home / "shim.stale");  // cannot be opened as a file
    const test_support::ChildRun result = run("node", {"a"}, m_deep);
    EXPECT_EQ(result.fields(), (Fields{"cli", m_cli.string(), "__exec", "node", "--", "a"}));
}

TEST_F(Launcher, RuntimeStartsWithDefaultSigpipe) {
    // SigIgn in /proc is a hex mask; SIGPIPE (13) is bit 12.
    const fs::path probe = m_home / "runtimes" / "node" / "22.0.0" / "bin" / "node";
    // The node 22 executable becomes a script that prints its ignored-signal mask. Truncating an
    // existing file keeps its mode.
    std::ofstream(probe, std::ios::trunc)
        << "#!/bin/sh\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status\n";
    write_db(layered());
    for (const bool via_launcher : {false, true}) {
        test_support::ChildSpec r;
        r.exe = via_launcher ? command("node") : probe;
        r.cwd = m_deep;
        r.env = base_env();
        // The child starts with SIGPIPE ignored, and exec passes that on. Run directly, the probe
        // sees the signal ignored; through the launcher it must see it reset.
        r.ignore_sigpipe = true;
        const test_support::ChildRun result = test_support::run_child(r);
        ASSERT_FALSE(result.out.empty()) << result.err;
        const unsigned long mask = std::stoul(result.out, nullptr, 16);
        EXPECT_EQ((mask & 0x1000) != 0, !via_launcher) << result.out;
    }
}

// The launcher runs what `zv which` names whatever homes it runs under. Each step asks `which`,
// then runs the launcher twice: the second call answers from the cache the first one left.
TEST(LauncherRoad, RunsWhatWhichNamesUnderAnyHome) {
    using test_support::TestHome;
    struct Step {
        std::function<void(TestHome&)> before;
        std::map<std::string, std::string> env;  // besides the home's; $ROOT/ is the root
        fs::path cwd;                            // below the temporary root
        std::string version;                     // of node, which runs
        bool cached = true;                      // the second call answers from the cache
    };
    struct Case {
        const char* name;
        std::string user;  // the user's folder below the temporary root
        std::function<void(TestHome&)> arrange;
        std::vector<Step> steps;
    };
    // Steps that change nothing before they run.
    const auto nothing = [](TestHome&) {};
    const auto shared_zavlin_home = [](TestHome& h) { h.set_zavlin_home(h.root() / "zv"); };
    const Case cases[] = {
        // $HOME leads through home -> data; the working folders are real paths, below
        // data/user, whose parent declares node 20.
        {"a user's home reached through a link",
         "data/user",
         [](TestHome& h) {
             // home links to data, so $ROOT/home/user and the real data/user are one folder.
             fs::create_directory_symlink(h.root() / "data", h.root() / "home");
             // This .nvmrc lies above the real user folder; the expected node 18 shows that the
             // walk never reaches it.
             test_support::write_text(h.root() / "data/.nvmrc", "20\n");
             // p declares no node version, only a package.json.
             test_support::write_text(h.user() / "p/package.json", "{}");
             h.folder("x");
         },
         {{nothing, {{"HOME", "$ROOT/home/user"}}, "data/user/x", "18.20.4"},
          {nothing, {{"HOME", "$ROOT/home/user"}}, "data/user/p", "18.20.4"}}},
        // A job that sets its own $HOME inside the user's, below the .nvmrc of the user's home,
        // between calls of the user's shell, in a project that declares no node version.
        {"another $HOME than the cache was built for",
         "user",
         [&](TestHome& h) {
             shared_zavlin_home(h);
             test_support::write_text(h.user() / ".nvmrc", "20\n");
             test_support::write_text(h.user() / "x/p/package.json", "{}");
         },
         {{nothing, {}, "user/x/p", "20.18.0"},
          {nothing, {{"HOME", "$ROOT/user/x"}}, "user/x/p", "18.20.4"},
          {nothing, {}, "user/x/p", "20.18.0"}}},
        // A script's relative $HOME: from the root it names the user's folder, from inside that
        // folder it names none, so nothing stops the walk below the .nvmrc of the root there.
        {"a relative $HOME",
         "user",
         [&](TestHome& h) {
             shared_zavlin_home(h);
             test_support::write_text(h.root() / ".nvmrc", "20\n");
             h.folder("x");
         },
         {{nothing, {{"HOME", "user"}}, "", "20.18.0", false},
          {nothing, {{"HOME", "user"}}, "user/x", "20.18.0", false},
          {nothing, {}, "user/x", "18.20.4"}}},
        // The copy's shim.db, copied too, names the first home's executables and config.json.
        {"a copied zavlin home",
         "user",
         [&](TestHome& h) {
             shared_zavlin_home(h);
             h.folder("x");
         },
         {{nothing, {}, "user/x", "18.20.4"},
          {[](TestHome& h) {
               // The home is copied with links kept as links; the copy then becomes the zavlin
               // home, with node 20 as its default.
               fs::copy(h.home(), h.root() / "copy",
                        fs::copy_options::recursive | fs::copy_options::copy_symlinks);
               h.set_zavlin_home(h.root() / "copy");
               h.set_defaults({{"node", "20"}});
           },
           {},
           "user/x",
           "20.18.0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh temporary root and user folder for each case.
        TestHome h(c.user);
        c.arrange(h);
        h.install("node", "18.20.4", {"node"});
        h.install("node", "20.18.0", {"node"});
        // The global default is node 18, which 18.20.4 satisfies.
        h.set_defaults({{"node", "18"}});
        h.install_launcher({"node"});
        for (const Step& step : c.steps) {
            step.before(h);
            std::map<std::string, std::string> env;
            for (const auto& [key, value] : step.env)
                env[key] =
                    value.starts_with("$ROOT/") ? (h.root() / value.substr(6)).native() : value;
            const fs::path cwd = h.root() / step.cwd;
            const std::string node = h.executable("node", step.version, "node").native();
            SCOPED_TRACE(cwd.native() + (env.contains("HOME") ? " HOME=" + env["HOME"] : ""));
            // `which` names the version's executable, by the zavlin home as the tool finds it.
            const test_support::ChildRun which = h.zavlin({"which", "node"}, cwd, env);
            ASSERT_TRUE(which.out.ends_with("\n")) << which.err;
            // The named path without its trailing newline.
            const std::string named = which.out.substr(0, which.out.size() - 1);
            std::error_code ec;
            // Compared as files, not as text: which may name the executable by another path to the
            // same file.
            EXPECT_TRUE(fs::equivalent(named, node, ec)) << named << " is not " << node;
            test_support::ChildRun run = h.launch("node", {}, cwd, env);
            // Each launch must run exactly the path text that which printed.
            EXPECT_EQ(run.fields().at(1), named) << run.err;
            run = h.launch("node", {}, cwd, env);
            EXPECT_EQ(run.fields().at(1), named) << run.err;
            // Only an answer from the cache logs exec. Steps marked uncached must hand over again
            // on the second call.
            EXPECT_EQ(has_line(run.err, "zavlin: exec " + named), step.cached) << run.err;
        }
    }
}

}  // namespace
}  // namespace zavlin::shim::fixture
