/*
 * Tests release selection: which request picks which version from a newest-first list, how ties
 * between equal versions are broken, the errors for lists without codenames or without any
 * release, and ASCII-only case folding of codenames.
 */
#include "model/release_match.hpp"

#include <gtest/gtest.h>

namespace zavlin {
namespace {

// A stand-in release record; `tag` tells equal versions apart.
struct Release {
    Version version;
    std::optional<std::string> lts;
    // Set from the list position by releases(), counting from 0.
    int tag = 0;
};

// Keeps the row order, treats an empty codename string as no codename, and requires every version
// to parse.
std::vector<Release> releases(
    std::initializer_list<std::pair<std::string_view, std::string_view>> rows) {
    std::vector<Release> out;
    int tag = 0;
    for (const auto& [version, lts] : rows)
        out.push_back({parse_version(version).value(),
                       lts.empty() ? std::nullopt : std::optional<std::string>(lts), tag++});
    return out;
}

// Newest first, as the feeds list them.
const std::vector<Release> k_node = releases({
    {"23.0.0-rc.1", ""},
    {"22.3.0", ""},
    {"20.12.0", "Iron"},
    {"20.11.1", "Iron"},
    {"19.9.0", ""},
    {"18.20.0", "Hydrogen"},
    {"18.0.0", ""},
    {"1.2.3-rc.1", ""},
    {"1.2.2", ""},
});

TEST(BestMatchingRelease, PicksTheNewestEligibleRelease) {
    struct Case {
        std::string_view request;
        std::string_view chosen;  // empty: nothing matches
    };
    // Only exact requests reach pre-releases, so "23" finds nothing beside 23.0.0-rc.1, and the
    // "=" form of 1.2.3-rc.1 finds nothing while the bare form does. "22.3.0+build" fails because
    // exact matching includes build metadata.
    const Case cases[] = {
        {"latest", "22.3.0"},
        {"lts", "20.12.0"},
        {"lts/iron", "20.12.0"},
        {"lts/HYDROGEN", "18.20.0"},
        {"lts/hydro", ""},
        {"lts/", ""},
        {"20", "20.12.0"},
        {"20.11", "20.11.1"},
        {"18 || 20", "20.12.0"},
        {"18.0.0 || 21", "18.20.0"},
        {"<20", "19.9.0"},
        {">= 18 < 19", "18.20.0"},
        {"19.9.0 - 20.11", "20.11.1"},
        {"23", ""},
        {"=1.2.3-rc.1", ""},
        {"1.2.3-rc.1", "1.2.3-rc.1"},
        {"23.0.0-rc.1", "23.0.0-rc.1"},
        {"22.3.0", "22.3.0"},
        {"22.3.0+build", ""},
        {"21.0.0", ""},
    };
    for (const Case& k : cases) {
        const VersionSpec spec = parse_version_spec(k.request).value();
        auto chosen = best_matching_release(RuntimeKind::node, spec, k_node);
        if (k.chosen.empty()) {
            ASSERT_FALSE(chosen) << k.request;
            // The message names the kind and repeats the request text as written.
            EXPECT_EQ(chosen.error().message(),
                      "no node release matches `" + std::string(k.request) + "`");
            continue;
        }
        ASSERT_TRUE(chosen) << k.request << ": " << chosen.error().message();
        EXPECT_EQ(version_to_string(chosen->version), k.chosen) << k.request;
    }
}

TEST(BestMatchingRelease, BreaksTiesByRequestKind) {
    // Exact takes the first equal version; every other request takes the later of equals.
    const auto list =
        releases({{"2.0.0", "Alpha"}, {"1.0.0", ""}, {"2.0.0", "alpha"}, {"1.5.0", ""}});
    const std::pair<std::string_view, int> cases[] = {
        {"2.0.0", 0}, {"latest", 2}, {"lts", 2}, {"lts/ALPHA", 2}, {"2", 2}, {"1.0.0", 1},
    };
    for (const auto& [request, tag] : cases) {
        auto chosen =
            best_matching_release(RuntimeKind::node, parse_version_spec(request).value(), list);
        ASSERT_TRUE(chosen) << request;
        EXPECT_EQ(chosen->tag, tag) << request;
    }
    // Build metadata orders otherwise equal versions, so the higher one wins wherever it stands.
    const auto builds = releases({{"1.0.0+b", ""}, {"1.0.0+a", ""}});
    // 1.0.0+b ranks above 1.0.0+a, so the first entry wins even though ties otherwise go to the
    // later one.
    EXPECT_EQ(best_matching_release(RuntimeKind::bun, VersionSpec::Latest{}, builds)->tag, 0);
}

TEST(BestMatchingRelease, FindsNothingWithoutCodenamesOrCandidates) {
    const auto bun = releases({{"1.1.0", ""}, {"1.0.0", ""}});
    // These bun releases carry no codename, so both LTS requests fail.
    const std::pair<VersionSpec, std::string_view> cases[] = {
        {VersionSpec::Lts{}, "no bun release matches `lts`"},
        {VersionSpec::LtsNamed{"iron"}, "no bun release matches `lts/iron`"},
    };
    for (const auto& [spec, message] : cases) {
        auto chosen = best_matching_release(RuntimeKind::bun, spec, bun);
        ASSERT_FALSE(chosen);
        EXPECT_TRUE(chosen.error().is<CoreError::NoMatchingRelease>());
        EXPECT_EQ(chosen.error().message(), message);
    }
    // An empty list fails even for latest.
    auto none =
        best_matching_release(RuntimeKind::yarn, VersionSpec::Latest{}, std::vector<Release>{});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "no yarn release matches `latest`");
}

TEST(LtsNameMatches, FoldsAsciiCaseOnly) {
    EXPECT_TRUE(lts_name_matches("Iron", "iron"));
    EXPECT_TRUE(lts_name_matches("", ""));
    EXPECT_FALSE(lts_name_matches("Iron", "iro"));
    EXPECT_FALSE(lts_name_matches("Iron", "irons"));
    EXPECT_FALSE(lts_name_matches("\xC3\x89", "\xC3\xA9"));  // É and é
}

}  // namespace
}  // namespace zavlin
