/*
 * Checks upward walks case by case against native strings, so "", "/" and trailing slashes are
 * told apart exactly.
 */
#include "util/ancestors.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavlin {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> texts(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.native());
    return out;
}

TEST(Ancestors, WalksUpToTheRootOrTheWorkingFolder) {
    struct Case {
        const char* dir;
        std::vector<std::string> walk;
    };
    // ".." is kept as a component, so "/a/../b" steps to "/a/..", then to "/a", rather than
    // jumping to "/".
    const Case cases[] = {
        {"/a/b", {"/a/b", "/a", "/"}},
        {"/a/b/", {"/a/b/", "/a", "/"}},  // the folder itself as passed, once
        {"/a//./b", {"/a//./b", "/a", "/"}},
        {"/a/../b", {"/a/../b", "/a/..", "/a", "/"}},
        {"/", {"/"}},
        {"//", {"//"}},
        {"proj", {"proj", ""}},
        {"a/b", {"a/b", "a", ""}},
        {"./a", {"./a", ""}},
        {"..", {"..", ""}},
        {"", {""}},
        {".", {"."}},
    };
    // Streaming c.dir names the failing case in the assertion message.
    for (const auto& c : cases) EXPECT_EQ(texts(ancestors(c.dir)), c.walk) << c.dir;
}

TEST(Ancestors, StopsAfterTheStopFolder) {
    struct Case {
        const char* dir;
        WalkStop stop;
        std::vector<std::string> walk;
    };
    const WalkStop me{"/home/me", "/home/me"};
    // /home/me reached through a link: the real path is met from a real folder.
    const WalkStop linked{"/home/me", "/data/home/me"};
    // A stop written "/home/me/" still matches "/home/me", because the match goes component by
    // component. "/home/me-2" shares a text prefix but not a component, so its walk runs to "/".
    // With the linked stop, a walk from /data/home/me/p ends at the real text and one from
    // /home/me/p at the named text, while /data/home matches neither.
    const Case cases[] = {
        {"/home/me/p/q", me, {"/home/me/p/q", "/home/me/p", "/home/me"}},
        {"/home/me/p", {"/home/me/", "/home/me/"}, {"/home/me/p", "/home/me"}},
        {"/home/me", me, {"/home/me"}},
        {"/srv/p", me, {"/srv/p", "/srv", "/"}},  // outside the stop folder
        {"/home/me-2/p", me, {"/home/me-2/p", "/home/me-2", "/home", "/"}},
        {"/", me, {"/"}},
        {"p/q", {"p", "p"}, {"p/q", "p"}},
        {"/data/home/me/p", linked, {"/data/home/me/p", "/data/home/me"}},
        {"/home/me/p", linked, {"/home/me/p", "/home/me"}},
        {"/data/home/p", linked, {"/data/home/p", "/data/home", "/data", "/"}},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(ancestors_up_to(c.dir, c.stop)), c.walk) << c.dir;
}

TEST(Ancestors, LexicalParent) {
    // The trailing slash goes along with the last component, so "/a/b/" gives "/a"; "/", "" and
    // "." have nothing above them.
    EXPECT_EQ(lexical_parent("/a/b/"), fs::path("/a"));
    EXPECT_EQ(lexical_parent("/a"), fs::path("/"));
    EXPECT_EQ(lexical_parent("a"), fs::path(""));
    EXPECT_EQ(lexical_parent("/"), std::nullopt);
    EXPECT_EQ(lexical_parent(""), std::nullopt);
    EXPECT_EQ(lexical_parent("."), std::nullopt);
}

}  // namespace
}  // namespace zavlin
