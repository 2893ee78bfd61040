/*
 * Exercises parse_bridge_request through a fixture that holds one generated invoke key. message()
 * stamps that key into a set of fields, so each test states only the op and its members. The tests
 * cover refusal for a missing or wrong key, the decoding of every operation with its defaults, and
 * the exact text of each malformed-request refusal.
 */
#include "app/bridge/bridge_request.hpp"

#include <gtest/gtest.h>

namespace zavlin::gui {
namespace {

using Json = nlohmann::json;

class BridgeRequestTest : public ::testing::Test {
protected:
    // The generated key is dereferenced directly, so the fixture relies on generation succeeding.
    BridgeRequestTest() : m_key(*InvokeKey::generate()) {}

    Json message(Json fields) const {
        // Overwrites any key already in the fields with the fixture's own.
        fields["key"] = m_key.text();
        return fields;
    }
    Expected<BridgeRequest, std::string> parse(const Json& message) const {
        return parse_bridge_request(message, m_key);
    }

    InvokeKey m_key;
};

TEST_F(BridgeRequestTest, RefusesMessagesWithoutTheKey) {
    // Missing, null, numeric, a different string, and the right key with a trailing space all get
    // the same refusal: the key must match exactly.
    const Json cases[] = {
        Json{{"op", "app.getVersion"}},
        Json{{"op", "app.getVersion"}, {"key", nullptr}},
        Json{{"op", "app.getVersion"}, {"key", 42}},
        Json{{"op", "app.getVersion"}, {"key", "00000000000000000000"}},
        Json{{"op", "app.getVersion"}, {"key", m_key.text() + " "}},
    };
    for (const auto& c : cases) {
        const auto request = parse(c);
        ASSERT_FALSE(request) << c;
        EXPECT_EQ(request.error(), "the bridge request does not carry the invoke key");
    }
    // A non-object is refused before the key check, with its own text.
    EXPECT_EQ(parse(Json::array()).error(), "malformed bridge request: not an object");
}

TEST_F(BridgeRequestTest, DecodesEachOperation) {
    const auto invoke =
        parse(message({{"op", "invoke"}, {"name", "rehash"}, {"args", {{"a", 1}}}}));
    ASSERT_TRUE(invoke);
    const auto& call = std::get<InvokeRequest>(*invoke);
    EXPECT_EQ(call.name, "rehash");
    EXPECT_EQ(call.args, (Json{{"a", 1}}));
    // Without args, the command still gets an empty object, not null.
    EXPECT_EQ(std::get<InvokeRequest>(*parse(message({{"op", "invoke"}, {"name", "x"}}))).args,
              Json::object());

    const auto dialog = parse(
        message({{"op", "dialog.open"},
                 {"options", {{"directory", true}, {"title", "Scan"}, {"defaultPath", "/srv"}}}}));
    ASSERT_TRUE(dialog);
    const auto& chooser = std::get<FolderDialogRequest>(*dialog);
    EXPECT_TRUE(chooser.directory);
    // A flag left out of options defaults to false.
    EXPECT_FALSE(chooser.multiple);
    EXPECT_EQ(chooser.title, "Scan");
    EXPECT_EQ(chooser.default_path, "/srv");
    // With no options at all, the title is absent.
    EXPECT_FALSE(std::get<FolderDialogRequest>(*parse(message({{"op", "dialog.open"}}))).title);

    EXPECT_EQ(
        std::get<OpenUrlRequest>(*parse(message({{"op", "opener.openUrl"}, {"url", "https://x"}})))
            .url,
        "https://x");
    EXPECT_TRUE(
        std::holds_alternative<VersionRequest>(*parse(message({{"op", "app.getVersion"}}))));

    struct ThemeCase {
        Json theme;
        std::optional<WindowTheme> expected;
    };
    const ThemeCase themes[] = {
        {"dark", WindowTheme::Dark}, {"light", WindowTheme::Light}, {nullptr, std::nullopt}};
    for (const auto& t : themes)
        EXPECT_EQ(
            std::get<ThemeRequest>(*parse(message({{"op", "window.setTheme"}, {"theme", t.theme}})))
                .theme,
            t.expected);
}

TEST_F(BridgeRequestTest, NamesWhatIsWrongWithAMalformedRequest) {
    struct Case {
        Json fields;
        std::string_view error;
    };
    // Each refusal must name the one faulty or missing field, or quote the unknown op or theme by
    // value.
    const Case cases[] = {
        {{{"op", "invoke"}}, "malformed bridge request: name is missing"},
        {{{"op", "invoke"}, {"name", 3}}, "malformed bridge request: name is not a string"},
        {{{"name", "x"}}, "malformed bridge request: op is missing"},
        {{{"op", "process.exit"}}, "unknown bridge request: process.exit"},
        {{{"op", "opener.openUrl"}}, "malformed bridge request: url is missing"},
        {{{"op", "dialog.open"}, {"options", 1}},
         "malformed bridge request: options is not an object"},
        {{{"op", "dialog.open"}, {"options", {{"multiple", "yes"}}}},
         "malformed bridge request: multiple is not a boolean"},
        {{{"op", "window.setTheme"}, {"theme", "sepia"}}, "unknown theme: sepia"},
    };
    for (const auto& c : cases) {
        const auto request = parse(message(c.fields));
        ASSERT_FALSE(request) << c.fields;
        EXPECT_EQ(request.error(), c.error);
    }
}

}  // namespace
}  // namespace zavlin::gui
