/*
 * Pins the exact user-facing text of many CoreError alternatives, the single cause that Io carries
 * and Config lacks, and the value-or-error behaviour of Result. Messages are compared whole, so
 * any change of wording in core_error.cpp has to be made here as well.
 */
#include "error/core_error.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(CoreError, MessagesAreExact) {
    struct Case {
        CoreError error;
        std::string message;
    };
    const Case cases[] = {
        {CoreError::NoHomeDir{}, "could not determine the home directory (is $HOME set?)"},
        {CoreError::Config{"x"}, "x"},
        {CoreError::Config{""}, ""},
        {CoreError::ShimDbCorrupt{"shim.db is corrupt: bad magic"},
         "shim.db is corrupt: bad magic"},
        {CoreError::ScanFailed{"the project scan failed"}, "the project scan failed"},
        {CoreError::HttpStatus{"https://e.test/a", 404},
         "unexpected response from https://e.test/a: HTTP 404"},
        {CoreError::InvalidSpec{"", "empty runtime spec"},
         "invalid runtime spec ``: empty runtime spec"},
        {CoreError::UnknownRuntime{"ruby"},
         "unknown runtime `ruby` (expected one of: node, bun, deno, pnpm, yarn)"},
        {CoreError::NoMatchingRelease{"bun", "lts"}, "no bun release matches `lts`"},
        {CoreError::ChecksumMismatch{"f.tar.gz", "aa", "bb"},
         "checksum mismatch for f.tar.gz\n  expected sha256: aa\n  actual   sha256: bb\n"
         "The download was discarded. This may indicate a corrupted transfer or a compromised "
         "mirror."},
        {CoreError::UnsupportedPlatform{"node", "0.10.0", "arm64", "macOS"},
         "node 0.10.0 does not ship a macOS arm64 build, and no fallback is available"},
        {CoreError::AlreadyInstalled{"node", "22.1.0", "/h/runtimes/node/22.1.0"},
         "node@22.1.0 is already installed at /h/runtimes/node/22.1.0"},
    };
    // debug() is streamed on failure so the report names the alternative whose text was wrong.
    for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.message) << c.error.debug();
    // 54 is the byte length of the NoHomeDir text, checked apart from its content.
    EXPECT_EQ(std::string(CoreError(CoreError::NoHomeDir{}).message()).size(), 54u);
}

TEST(CoreError, OnlyWrappingVariantsHaveACause) {
    // "\xff" is not valid UTF-8; the message shows it as the bytes EF BF BD, the replacement
    // character, so the path is still printed rather than failing.
    const CoreError io = io_error_at("/x/\xff", IoError::from_errno(ENOENT));
    EXPECT_EQ(io.message(), "io error at /x/\xEF\xBF\xBD: No such file or directory");
    ASSERT_EQ(io.causes().size(), 1u);
    EXPECT_EQ(io.causes()[0], "No such file or directory");
    EXPECT_TRUE(CoreError(CoreError::Config{"c"}).causes().empty());
    const CoreError json =
        CoreError::Json{"config.json", ParseError{"unexpected end of input", 1, 1}};
    EXPECT_EQ(json.message(),
              "could not parse config.json: unexpected end of input at line 1 column 1");
}

TEST(Result, CarriesValueOrError) {
    Result<int> ok = 3;
    Result<int> bad = CoreError::NoHomeDir{};
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, 3);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is<CoreError::NoHomeDir>());
    // A default-constructed Result<void> is a success.
    Result<void> done;
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace zavlin
