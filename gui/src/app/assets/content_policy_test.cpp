/*
 * Checks page_policy on a table of configured policies and hash lists. The cases cover a missing
 * script directive, one that lacks or already has 'self', stray spaces and empty directives, and a
 * name that only starts with script-src.
 */
#include "app/assets/content_policy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zavlin::gui {
namespace {

TEST(PagePolicy, AddsSelfAndTheHashesToTheScriptDirective) {
    const std::vector<std::string_view> one_hash{"'sha256-AAA='"};
    const std::vector<std::string_view> two_hashes{"'sha256-AAA='", "'sha256-BBB='"};
    struct Case {
        std::string_view configured;
        std::vector<std::string_view> hashes;
        std::string_view policy;
    };
    const Case cases[] = {
        {"default-src 'self'", one_hash, "default-src 'self'; script-src 'self' 'sha256-AAA='"},
        {"default-src 'self'; script-src 'none'", one_hash,
         "default-src 'self'; script-src 'none' 'self' 'sha256-AAA='"},
        {"script-src 'self' data:", two_hashes,
         "script-src 'self' data: 'sha256-AAA=' 'sha256-BBB='"},
        {"  default-src 'self' ;; img-src data:  ", {}, "default-src 'self'; img-src data:"},
        {"style-src 'self' 'unsafe-inline'", {}, "style-src 'self' 'unsafe-inline'"},
        {"script-srcx a", one_hash, "script-srcx a; script-src 'self' 'sha256-AAA='"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_policy(c.configured, c.hashes), c.policy) << c.configured;
}

}  // namespace
}  // namespace zavlin::gui
