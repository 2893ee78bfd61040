/*
 * Table-driven checks of the trusted-comment parser and of check_signed_version. Each found
 * version is compared as text and each refusal by its exact message.
 */
#include "update/release_version.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// Turns table text into a Version; every entry passed to it is a valid semantic version.
Version v(std::string_view text) {
    return parse_version(text).value();
}

TEST(ReleaseVersion, TrustedCommentNamesOneVersion) {
    const struct {
        const char* comment;
        // Empty: the comment must yield no version.
        std::optional<std::string> version;
    } cases[] = {
        {"version:0.2.0", "0.2.0"},
        {"timestamp:1700000000\tfile:app.tar.gz\tversion:1.2.3-rc.1+b7", "1.2.3-rc.1+b7"},
        {"  version:0.2.0  file:a  ", "0.2.0"},
        {"timestamp:1700000000\tfile:app.tar.gz", {}},
        {"version:0.2.0 version:0.2.0", {}},
        {"version:v0.2.0", {}},
        {"version: 0.2.0", {}},
        {"myversion:0.2.0", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto found = trusted_comment_version(c.comment);
        // Both sides are optional strings, so a missing version and a wrong one both print in a
        // failure, with the comment streamed after them to name the case.
        EXPECT_EQ(found ? std::optional(version_to_string(*found)) : std::nullopt, c.version)
            << c.comment;
    }
}

TEST(ReleaseVersion, OnlyTheOfferedNewerVersionPasses) {
    const struct {
        const char* comment;
        const char* offered;
        const char* running;
        const char* error;  // empty: allowed
    } cases[] = {
        {"version:0.2.0", "0.2.0", "0.1.0", ""},
        {"version:0.2.0-rc.1", "0.2.0-rc.1", "0.1.9", ""},
        {"version:0.1.0", "0.2.0", "0.1.0",
         "the update's signature is for version 0.1.0, but the feed offers version 0.2.0"},
        {"file:x", "0.2.0", "0.1.0",
         "the update's signature names no version (its trusted comment needs one field "
         "\"version:<version>\")"},
        {"version:0.1.0", "0.1.0", "0.1.0",
         "version 0.1.0 is not newer than the running version 0.1.0"},
        {"version:0.1.0+b2", "0.1.0+b2", "0.1.0",
         "version 0.1.0+b2 is not newer than the running version 0.1.0"},
        {"version:0.0.9", "0.0.9", "0.1.0",
         "version 0.0.9 is not newer than the running version 0.1.0"},
    };
    for (const auto& c : cases) {
        // The "0.1.0+b2" offer over a running "0.1.0" is refused because build metadata is dropped
        // before ranking, which compares 0.1.0 with 0.1.0.
        auto checked = check_signed_version(c.comment, v(c.offered), v(c.running));
        // A passing check becomes an empty string, which matches the table's empty error.
        EXPECT_EQ(checked ? std::string() : checked.error().message(), c.error) << c.comment;
    }
}

}  // namespace
}  // namespace zavlin
