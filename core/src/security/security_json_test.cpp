/*
 * Pins the exact JSON text of the security records, both as written and as read back through the
 * cache encoders and decoders. Whole strings are compared, so field order, omitted fields and
 * number spelling are all fixed. The reading tests also cover the positional array form of a
 * record and the inputs that must be refused.
 */
#include "security/security_json.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "security/cache.hpp"

namespace zavlin {
namespace {

// An advisory with every optional field set, so that each key appears in the written form.
Advisory full_advisory() {
    Advisory a;
    a.id = "CVE-2024-1";
    a.kind = RuntimeKind::node;
    a.cves = {"CVE-2024-1", "CVE-2024-2"};
    a.summary = "Something bad";
    a.url = "https://example.test/1";
    a.severity = Severity::high;
    a.cvss_score = 7.3F;
    a.cvss_vector = "CVSS:3.1/AV:N";
    a.vulnerable = "<20.11.1";
    a.patched = ">=20.11.1";
    return a;
}

// An advisory with only the required fields set; its summary and severity keep the Advisory
// defaults, which the expected text shows as "no description published" and "unknown".
Advisory bare_advisory() {
    Advisory a;
    a.id = "nodejs-sec-42";
    a.kind = RuntimeKind::pnpm;
    a.vulnerable = "=9.1.0";
    return a;
}

// Kinds are inserted as deno, bun, node but written as node, bun, deno, because the map orders by
// kind, not by insertion.
TEST(SecurityJson, EolCacheForm) {
    std::map<RuntimeKind, Schedule> eol;
    eol[RuntimeKind::deno].cycles = {
        Cycle{"2", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}};
    eol[RuntimeKind::bun] = Schedule{};
    eol[RuntimeKind::node].cycles = {
        Cycle{"22", "2024-04-24", "2025-10-21", "2027-04-30", true, "22.11.0"},
        Cycle{"23", std::nullopt, std::nullopt, "false", false, std::nullopt}};
    // Absent optional texts are left out, while "lts" is written even when false; an empty
    // schedule still writes its empty "cycles" array, and "false" in security_until stays plain
    // text.
    const std::string expected = R"({
  "node": {
    "cycles": [
      {
        "cycle": "22",
        "release_date": "2024-04-24",
        "active_until": "2025-10-21",
        "security_until": "2027-04-30",
        "lts": true,
        "latest": "22.11.0"
      },
      {
        "cycle": "23",
        "security_until": "false",
        "lts": false
      }
    ]
  },
  "bun": {
    "cycles": []
  },
  "deno": {
    "cycles": [
      {
        "cycle": "2",
        "lts": false
      }
    ]
  }
})";
    EXPECT_EQ(*encode_eol_cache(eol), expected);
    // Decoding the expected text must give back the same map, so the form round-trips.
    EXPECT_EQ(*decode_eol_cache(expected), eol);
}

TEST(SecurityJson, AdvisoryCacheForm) {
    const std::vector<Advisory> advisories = {full_advisory(), bare_advisory()};
    // The bare advisory drops "cves", "url", "cvss_score" and "cvss_vector", yet still writes
    // "patched" as an empty text.
    const std::string expected = R"([
  {
    "id": "CVE-2024-1",
    "kind": "node",
    "cves": [
      "CVE-2024-1",
      "CVE-2024-2"
    ],
    "summary": "Something bad",
    "url": "https://example.test/1",
    "severity": "high",
    "cvss_score": 7.3,
    "cvss_vector": "CVSS:3.1/AV:N",
    "vulnerable": "<20.11.1",
    "patched": ">=20.11.1"
  },
  {
    "id": "nodejs-sec-42",
    "kind": "pnpm",
    "summary": "no description published",
    "severity": "unknown",
    "vulnerable": "=9.1.0",
    "patched": ""
  }
])";
    EXPECT_EQ(*encode_advisory_cache(advisories), expected);
    EXPECT_EQ(*decode_advisory_cache(expected), advisories);
}

// A float score is written in its shortest decimal form, so 7.3F appears as 7.3 rather than as the
// longer digits of the float widened to double; 7.0F appears as 7, and NaN as null.
TEST(SecurityJson, ScoreForms) {
    const std::pair<float, std::string_view> cases[] = {
        {9.8F, "9.8"},
        {7.0F, "7"},
        {5.3F, "5.3"},
        {0.1F, "0.1"},
        {std::numeric_limits<float>::quiet_NaN(), "null"}};
    for (const auto& [score, text] : cases) {
        Advisory a = bare_advisory();
        a.cvss_score = score;
        const auto value = JsonCodec<Advisory>::write(a);
        EXPECT_EQ(value["cvss_score"].dump(), text);
    }
}

TEST(SecurityJson, AdvisoryReading) {
    struct Case {
        std::string_view text;
        bool ok;
    };
    // A case is true when decoding must succeed: extra keys are ignored, but these all fail: a
    // missing "vulnerable", a severity or kind not spelled exactly as written, a repeated key, a
    // score given as text, and a top-level object.
    const Case cases[] = {
        {R"([{"id":"a","kind":"node","summary":"s","severity":"low","vulnerable":"<1"}])", true},
        // The array form of a record: its values in key order.
        {R"([["a","node",["CVE-1"],"s",null,"low",null,null,"<1",">=1"]])", true},
        {R"([{"id":"a","kind":"node","summary":"s","severity":"low","vulnerable":"","x":{}}])",
         true},
        {R"([{"id":"a","kind":"node","summary":"s","severity":"low"}])", false},
        {R"([{"id":"a","kind":"node","summary":"s","severity":"Low","vulnerable":""}])", false},
        {R"([{"id":"a","kind":"nodejs","summary":"s","severity":"low","vulnerable":""}])", false},
        {R"([{"id":"a","id":"b","kind":"node","summary":"s","severity":"low","vulnerable":""}])",
         false},
        {R"([{"id":"a","kind":"node","summary":"s","severity":"low","vulnerable":"","cvss_score":"7"}])",
         false},
        {R"({})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_advisory_cache(c.text).has_value(), c.ok) << c.text;

    // The ten-value array form fills the fields by position, so "CVE-1" lands in cves and ">=1" in
    // patched.
    const auto array_form = decode_advisory_cache(cases[1].text);
    ASSERT_TRUE(array_form);
    EXPECT_EQ(array_form->front().cves, std::vector<std::string>{"CVE-1"});
    EXPECT_EQ(array_form->front().patched, ">=1");
    // Fields absent from the object form take their defaults: an empty patched, no CVEs and no
    // url.
    const auto defaults = decode_advisory_cache(cases[0].text);
    EXPECT_EQ(defaults->front().patched, "");
    EXPECT_TRUE(defaults->front().cves.empty());
    EXPECT_EQ(defaults->front().url, std::nullopt);
}

// An element may be an object or a positional array; the five-value array stops before "latest",
// which stays absent, and a missing "lts" reads as false.
TEST(SecurityJson, EolReading) {
    const auto eol = decode_eol_cache(
        R"({"node": {"cycles": [{"cycle": "20"}, ["18", null, null, "2025-04-30", true]]}})");
    ASSERT_TRUE(eol);
    const auto& cycles = eol->at(RuntimeKind::node).cycles;
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0],
              (Cycle{"20", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}));
    EXPECT_EQ(cycles[1],
              (Cycle{"18", std::nullopt, std::nullopt, "2025-04-30", true, std::nullopt}));

    // Each of these must fail with the eol cache prefix: an unknown kind key, a schedule without
    // "cycles", a cycle without "cycle", and a top-level array.
    const std::string_view bad[] = {
        R"({"nodejs": {"cycles": []}})",
        R"({"node": {}})",
        R"({"node": {"cycles": [{"lts": true}]}})",
        R"([])",
    };
    for (std::string_view text : bad) {
        const auto result = decode_eol_cache(text);
        ASSERT_FALSE(result) << text;
        EXPECT_TRUE(result.error().message().starts_with("could not parse eol cache: "))
            << result.error().message();
    }
}

// Each support state is written compactly with only its own count key; the maintenance case shows
// k_no_end_days as the largest 64-bit signed value.
TEST(SecurityJson, SupportStateAndRiskForms) {
    const std::pair<SupportState, std::string_view> states[] = {
        {SupportState::Current{}, R"({"state":"current"})"},
        {SupportState::Maintenance{k_no_end_days},
         R"({"state":"maintenance","days_left":9223372036854775807})"},
        {SupportState::EolSoon{0}, R"({"state":"eol-soon","days_left":0})"},
        {SupportState::Eol{12}, R"({"state":"eol","days_since":12})"},
        {SupportState::Unknown{}, R"({"state":"unknown"})"},
    };
    for (const auto& [state, text] : states)
        EXPECT_EQ(JsonCodec<SupportState>::write(state).dump(), text);

    VersionRisk risk{RuntimeKind::pnpm,
                     *parse_version("9.1.0"),
                     {bare_advisory()},
                     parse_version("9.1.4"),
                     std::nullopt};
    // An unset optional such as requires_major_upgrade is left out of the object rather than
    // written as null.
    EXPECT_EQ(
        *write_json(risk, JsonStyle::compact),
        R"({"kind":"pnpm","version":"9.1.0","advisories":[{"id":"nodejs-sec-42","kind":"pnpm",)"
        R"("summary":"no description published","severity":"unknown","vulnerable":"=9.1.0",)"
        R"("patched":""}],"minimum_safe":"9.1.4"})");
    risk.minimum_safe.reset();
    risk.requires_major_upgrade = parse_version("10.0.0");
    risk.advisories.clear();
    // An empty advisory list is still written as [], unlike the unset minimum_safe, which is
    // omitted.
    EXPECT_EQ(
        *write_json(risk, JsonStyle::compact),
        R"({"kind":"pnpm","version":"9.1.0","advisories":[],"requires_major_upgrade":"10.0.0"})");
}

}  // namespace
}  // namespace zavlin
