#include "util/url_userinfo.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

TEST(UrlUserinfo, DropsTheUserPartOfAnAuthority) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://user:token@github.com/org/repo.git", "https://github.com/org/repo.git"},
        {"https://ghp_secret@github.com/org/repo", "https://github.com/org/repo"},
        {"ssh://git@host:2222/org/repo.git", "ssh://host:2222/org/repo.git"},
        {"https://a:b@host", "https://host"},
        {"https://u:p@w@host/x?y=@z#@", "https://host/x?y=@z#@"},
        {"https://github.com/org/repo.git", "https://github.com/org/repo.git"},
        {"https://host/path@with-at", "https://host/path@with-at"},
        {"git@github.com:org/repo.git", "git@github.com:org/repo.git"},
        {"/srv/git/repo.git", "/srv/git/repo.git"},
        {"://user@host", "://user@host"},
        {"we ird://user@host", "we ird://user@host"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(without_url_userinfo(url), shown) << url;
}

}  // namespace
}  // namespace zavlin
