/*
 * Tests the security cache inside a temporary home directory. The fixture writes raw files into
 * the security folder, reads them back byte for byte, sets their modification times, and loads
 * through a fixed clock so that ages are exact. The cases cover a missing folder, the freshness
 * boundary, documents that fail to decode, read errors that name the file, a write-and-read round
 * trip, rollback after a failed write, and schedule lookup by kind.
 */
#include "security/cache.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "model/home.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin {
namespace {

namespace fs = std::filesystem;
using std::chrono::nanoseconds;
using std::chrono::seconds;

class SecurityCacheTest : public ::testing::Test {
protected:
    fs::path folder() const { return security_dir(m_temp.path()); }
    fs::path file(std::string_view name) const { return folder() / name; }
    void write(std::string_view name, std::string_view bytes) const {
        fs::create_directories(folder());
        // Opened in binary mode and truncating, so each call replaces the file with exactly these
        // bytes.
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(std::string_view name) const {
        std::ostringstream out;
        out << std::ifstream(file(name), std::ios::binary).rdbuf();
        return out.str();
    }
    void set_modified(std::string_view name, TimePoint at) const {
        // Moves the file's modification time to a system time by way of file_clock::from_sys,
        // which is how the tests control the cache's age.
        fs::last_write_time(file(name), std::chrono::file_clock::from_sys(at));
    }
    // Reports a failed load as a test failure but returns empty data, so later expectations still
    // run.
    SecurityData load(TimePoint now) const {
        auto data = load_security_data(m_temp.path(), fixed_clock(now));
        EXPECT_TRUE(data) << data.error().message();
        return data ? *data : SecurityData{};
    }

    test_support::TempDir m_temp{"zavlin-security"};
    // A time with a fraction of a second, so that nanoseconds matter.
    TimePoint m_written = *parse_rfc3339("2024-06-01T10:00:00.5Z");
};

// One kind with one line, so it decodes to an eol map of size 1.
constexpr std::string_view k_eol = R"({"node": {"cycles": [{"cycle": "22", "lts": true}]}})";
constexpr std::string_view k_advisories =
    R"([{"id": "a", "kind": "node", "summary": "s", "severity": "low", "vulnerable": "<1"}])";

// Without fetched-at the age is unknown, so even completely empty data counts as stale.
TEST_F(SecurityCacheTest, NoSecurityFolderIsEmptyAndStale) {
    const SecurityData data = load(m_written);
    EXPECT_EQ(data, SecurityData{});
    EXPECT_TRUE(data.stale);
    EXPECT_FALSE(data.age);
    EXPECT_FALSE(data.fetched_at);
    EXPECT_FALSE(data.data_error);
}

TEST_F(SecurityCacheTest, FreshnessEndsAfterExactlyOneDay) {
    // The surrounding spaces and the newline check that fetched_at is trimmed on load (see the
    // expectation below).
    write("fetched-at", "  2024-06-01T10:00:00.5Z\n");
    set_modified("fetched-at", m_written);
    struct Case {
        TimePoint now;
        std::optional<nanoseconds> age;
        bool stale;
    };
    // Exactly one day old is still fresh, and one nanosecond more is stale. A time before the
    // modification time gives no age and counts as stale.
    const Case cases[] = {
        {m_written, nanoseconds(0), false},
        {m_written + seconds(86399), seconds(86399), false},
        {m_written + seconds(86400), seconds(86400), false},
        {m_written + seconds(86400) + nanoseconds(1), seconds(86400) + nanoseconds(1), true},
        {m_written + seconds(86401), seconds(86401), true},
        {m_written - nanoseconds(1), std::nullopt, true},  // written in the future
    };
    for (const Case& c : cases) {
        const SecurityData data = load(c.now);
        EXPECT_EQ(data.age, c.age) << format_rfc3339_utc(c.now).value_or("?");
        EXPECT_EQ(data.stale, c.stale) << format_rfc3339_utc(c.now).value_or("?");
        EXPECT_EQ(data.fetched_at, "2024-06-01T10:00:00.5Z");
    }
}

TEST_F(SecurityCacheTest, StalenessRule) {
    EXPECT_TRUE(is_stale(std::nullopt));
    EXPECT_FALSE(is_stale(seconds(0)));
    EXPECT_FALSE(is_stale(seconds(86400)));
    EXPECT_TRUE(is_stale(seconds(86400) + nanoseconds(1)));
}

TEST_F(SecurityCacheTest, UndecodableDocumentsReadAsEmpty) {
    struct Case {
        std::string_view eol;
        std::string_view advisories;
        std::size_t eol_kinds;
        std::size_t advisory_count;
    };
    // A wrong shape ("[1, 2]" for eol, an object for advisories) or an unrecognized kind key
    // empties that whole document, while the other document still loads.
    const Case cases[] = {
        {k_eol, k_advisories, 1, 1},
        {k_eol, "not json", 1, 0},
        {k_eol, "", 1, 0},
        {k_eol, R"({"id": "a"})", 1, 0},
        // One entry without "vulnerable" empties the whole list.
        {k_eol,
         R"([{"id": "a", "kind": "node", "summary": "s", "severity": "low", "vulnerable": "<1"},
                    {"id": "b", "kind": "node", "summary": "s", "severity": "low"}])",
         1, 0},
        {R"({"node": {"cycles": []}, "ruby": {"cycles": []}})", k_advisories, 0, 1},
        {"[1, 2]", k_advisories, 0, 1},
    };
    for (const Case& c : cases) {
        write("eol.json", c.eol);
        write("advisories.json", c.advisories);
        const SecurityData data = load(m_written);
        EXPECT_EQ(data.eol.size(), c.eol_kinds) << c.eol << " / " << c.advisories;
        EXPECT_EQ(data.advisories.size(), c.advisory_count) << c.eol << " / " << c.advisories;
    }
    // The loop's last case left k_advisories on disk, so the list has one entry, and its missing
    // "patched" reads as an empty string.
    const SecurityData data = load(m_written);
    EXPECT_EQ(data.advisories.front().patched, "");  // "patched" may be missing
}

TEST_F(SecurityCacheTest, UnreadableFilesAreErrorsNamingThem) {
    for (std::string_view name : {"eol.json", "advisories.json", "fetched-at"}) {
        SCOPED_TRACE(std::string(name));
        fs::remove_all(folder());
        // A directory at the file's path makes the read fail, and the error must carry that path.
        fs::create_directories(file(name));  // a folder where the file should be
        auto data = load_security_data(m_temp.path(), fixed_clock(m_written));
        ASSERT_FALSE(data);
        ASSERT_TRUE(data.error().is<CoreError::Io>()) << data.error().message();
        EXPECT_EQ(data.error().get_if<CoreError::Io>()->path, file(name));

        fs::remove_all(folder());
        write(name, "\xff\xfe");
        data = load_security_data(m_temp.path(), fixed_clock(m_written));
        ASSERT_FALSE(data);
        EXPECT_TRUE(data.error().is<CoreError::Io>());

        // A named pipe is refused at once, not waited on.
        fs::remove_all(folder());
        fs::create_directories(folder());
        // mkfifo is POSIX. A read that waited on the pipe would hang the test, so the expected
        // error also checks that it is refused at once.
        ASSERT_EQ(::mkfifo(file(name).c_str(), 0600), 0);
        data = load_security_data(m_temp.path(), fixed_clock(m_written));
        ASSERT_FALSE(data);
        EXPECT_EQ(data.error().message(),
                  "io error at " + file(name).string() + ": not a regular file (a named pipe)");
    }
}

TEST_F(SecurityCacheTest, WrittenAndReadBack) {
    std::map<RuntimeKind, Schedule> eol;
    eol[RuntimeKind::node].cycles = {
        Cycle{"22", std::nullopt, std::nullopt, "2027-04-30", false, std::nullopt}};
    Advisory advisory;
    advisory.id = "nodejs-sec-42";
    advisory.vulnerable = "<20.11.1";
    const std::vector<Advisory> advisories = {advisory};
    // fetched-at is written exactly as given, with no newline, and eol.json leaves out the unset
    // release_date.
    ASSERT_TRUE(write_security_cache(m_temp.path(), eol, advisories, "2024-06-01T10:00:00Z"));

    EXPECT_EQ(read("fetched-at"), "2024-06-01T10:00:00Z");
    EXPECT_EQ(read("eol.json").find("release_date"), std::string::npos);
    EXPECT_EQ(read("advisories.json").find("cves"), std::string::npos);
    EXPECT_NE(read("advisories.json").back(), '\n');

    // Uses the real clock. The files were just written, so the age is small and the data is fresh.
    const auto data = load_security_data(m_temp.path());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->eol, eol);
    EXPECT_EQ(data->advisories, advisories);
    EXPECT_EQ(data->fetched_at, "2024-06-01T10:00:00Z");
    EXPECT_FALSE(data->stale);
}

TEST_F(SecurityCacheTest, AFailedWriteKeepsThePreviousCache) {
    write("eol.json", k_eol);
    write("advisories.json", k_advisories);
    // fetched-at cannot be replaced: a folder with content stands in its place.
    fs::create_directories(file("fetched-at") / "blocker");

    Advisory advisory;
    advisory.id = "new";
    const std::vector<Advisory> advisories = {advisory};
    const auto written = write_security_cache(m_temp.path(), {}, advisories, "now");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().is<CoreError::Io>());
    EXPECT_EQ(read("eol.json"), k_eol);
    EXPECT_EQ(read("advisories.json"), k_advisories);

    // Files that did not exist before are removed again.
    fs::remove(file("eol.json"));
    ASSERT_FALSE(write_security_cache(m_temp.path(), {}, advisories, "now"));
    EXPECT_FALSE(fs::exists(file("eol.json")));
    EXPECT_EQ(read("advisories.json"), k_advisories);
    for (const auto& entry : fs::directory_iterator(folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp")) << entry.path();
}

TEST_F(SecurityCacheTest, EolSchedulesByKind) {
    SecurityData data;
    data.eol[RuntimeKind::bun].cycles = {
        Cycle{"1.1", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}};
    // Returns the kind's schedule, or null for a kind with no entry in the map.
    ASSERT_NE(eol_cycles_for_kind(data, RuntimeKind::bun), nullptr);
    EXPECT_EQ(eol_cycles_for_kind(data, RuntimeKind::bun)->cycles.front().cycle, "1.1");
    EXPECT_EQ(eol_cycles_for_kind(data, RuntimeKind::node), nullptr);
}

}  // namespace
}  // namespace zavlin
