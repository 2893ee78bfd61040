// The inline commands: notices, command reference, the error log, reveal and refresh_tray.

#include "commands/bodies/builtin_commands.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "commands/bodies/error_log.hpp"
#include "commands/testing/command_fixture.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::gui {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using zavlin::test_support::read_text;
using zavlin::test_support::write_text;

// The fixture's value_of and error_of run a command and give its answer or its error text, and
// m_host records what the commands asked of the host.
class BuiltinCommands : public test_support::CommandFixture {};

TEST(ErrorLog, LinesCarryTheTimeTheMessageAndTheSource) {
    const TimePoint at = *parse_rfc3339("2025-05-01T12:00:00.5Z");
    EXPECT_EQ(error_log_line(at, "boom", std::nullopt), "[2025-05-01T12:00:00.5Z] boom\n");
    EXPECT_EQ(error_log_line(at, "boom", "projects"),
              "[2025-05-01T12:00:00.5Z] boom (at projects)\n");
    // Only std::nullopt drops the source suffix; an empty source still gives " (at )", and a
    // newline in the message is kept as it is.
    EXPECT_EQ(error_log_line(at, "two\nlines", ""), "[2025-05-01T12:00:00.5Z] two\nlines (at )\n");
}

TEST_F(BuiltinCommands, LogErrorAppendsToAPrivateFile) {
    ::testing::internal::CaptureStderr();
    // There is no home folder yet: the command still answers null, and the check on the file below
    // shows this message was never written.
    EXPECT_EQ(value_of("log_error", {{"message", "no home yet"}}), nullptr);
    fs::create_directories(home());
    EXPECT_EQ(value_of("log_error", {{"message", "first\x1b[0m"}, {"source", "projects"}}),
              nullptr);
    EXPECT_EQ(value_of("log_error", {{"message", "second"}, {"source", nullptr}}), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();

    const fs::path log = home() / "gui-errors.log";
    struct ::stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    // The log is created for its owner alone, with mode 0600.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string text = read_text(log);
    EXPECT_EQ(text.find("no home yet"), std::string::npos);
    // The file keeps the message bytes unchanged, escape byte included, and each line is followed
    // directly by the next.
    EXPECT_NE(text.find("] first\x1b[0m (at projects)\n["), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("] second\n")) << text;
    EXPECT_NE(err.find("zavlin-gui: interface error: ["), std::string::npos);
    // Standard error carries the escape byte spelled out as text, and the next check finds no raw
    // escape byte there.
    EXPECT_NE(err.find("] first\\x1b[0m (at projects)\n"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);

    // Whatever stands in the log's place, the line goes to standard error alone: it is never
    // written to another file a link leads to, and a named pipe does not stall the command.
    const fs::path victim = user() / "victim";
    write_text(victim, "someone else's");
    struct Placed {
        const char* what;
        std::function<void()> place;
    };
    const Placed placed[] = {
        {"symbolic link", [&] { fs::create_symlink(victim, log); }},
        {"second hard link", [&] { fs::create_hard_link(victim, log); }},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0); }},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.what);
        // fs::remove takes away a link itself, not what it points to, so each placement starts
        // from an empty slot.
        fs::remove(log);
        p.place();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(value_of("log_error", {{"message", "third"}}), nullptr);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("] third\n"), std::string::npos);
        // The file behind both links keeps its text, and reaching this check at all shows the pipe
        // did not block the command.
        EXPECT_EQ(read_text(victim), "someone else's");
    }
}

TEST_F(BuiltinCommands, RevealNeedsAnAbsolutePathThatExists) {
    EXPECT_EQ(error_of("reveal", {{"path", "relative/file"}}),
              "cannot reveal relative/file: the path is not absolute");
    // A path starting with a dash is refused as relative before anything looks at the disk.
    EXPECT_EQ(error_of("reveal", {{"path", "-x"}}), "cannot reveal -x: the path is not absolute");
    const fs::path missing = user() / "missing";
    // A missing path reports the system's error text with its number, and a failed call never
    // reaches the host.
    EXPECT_EQ(error_of("reveal", {{"path", missing.string()}}),
              "cannot reveal " + missing.string() + ": No such file or directory (os error 2)");
    EXPECT_TRUE(m_host.revealed().empty());

    // A link is shown as itself, even when what it names is gone.
    fs::create_symlink(missing, user() / "dangling");
    // lstat inspects the link itself, so a dangling link passes and is revealed.
    EXPECT_EQ(value_of("reveal", {{"path", (user() / "dangling").string()}}), nullptr);
    EXPECT_EQ(value_of("reveal", {{"path", user().string()}}), nullptr);
    // The host received both paths in the order of the calls.
    EXPECT_EQ(m_host.revealed(), (std::vector<fs::path>{user() / "dangling", user()}));
}

TEST_F(BuiltinCommands, RefreshTrayAsksTheHost) {
    EXPECT_EQ(value_of("refresh_tray"), nullptr);
    EXPECT_EQ(m_host.tray_rebuilds(), 1);
}

TEST_F(BuiltinCommands, NoticesAndTheCommandReference) {
    const ordered_json notices = value_of("third_party_notices");
    ASSERT_TRUE(notices.is_string());
    EXPECT_TRUE(notices.get<std::string>().starts_with("# Third-party notices\n"));
    EXPECT_NE(notices.get<std::string>().find("\n## Copyleft components\n"), std::string::npos);
    EXPECT_NE(notices.get<std::string>().find("\n## All packages\n"), std::string::npos);
    // A second call gives the same notices text.
    EXPECT_EQ(value_of("third_party_notices"), notices);

    const ordered_json reference = value_of("command_reference");
    // There are four groups, the first and last named below; within a command the keys come in the
    // order the check lists them, which is alphabetical.
    ASSERT_EQ(reference.size(), 4u);
    EXPECT_EQ(reference[0]["group"], "Runtimes");
    EXPECT_EQ(reference[3]["group"], "Setup and diagnostics");
    const ordered_json& install = reference[0]["commands"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : install.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"detail", "examples", "group", "name", "summary",
                                              "usage"}));
    EXPECT_EQ(install["name"], "install");
    EXPECT_EQ(reference[3]["commands"][0]["group"], "setup");
    std::size_t commands = 0;
    for (const ordered_json& group : reference) commands += group["commands"].size();
    // Across all groups the reference holds 21 commands.
    EXPECT_EQ(commands, 21u);
}

}  // namespace
}  // namespace zavlin::gui
