/*
 * Table-driven checks of decide_navigation over app, foreign and malformed addresses, under each
 * flag combination that changes the answer, and of the four schemes is_openable_url accepts.
 */
#include "app/window/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace zavlin::gui {
namespace {

TEST(DecideNavigation, KeepsTheViewOnTheAppAndHandsLinksToTheDesktop) {
    using D = NavigationDecision;
    struct Case {
        NavigationRequest request;
        NavigationDecision decision;
    };
    // Each case reads {uri, new_window, user_initiated} and then the expected decision; the same
    // https address opens whether or not it asks for a new window, but only when the user is
    // behind it.
    const Case cases[] = {
        {{"zavlin://app/", false, false}, D::Allow},
        {{"zavlin://app/index.html#security", false, true}, D::Allow},
        {{"ZAVLIN://app/", false, false}, D::Allow},
        {{"zavlin://app/", true, true}, D::Refuse},  // no second window, not even of the app
        {{"zavlin://other/", false, false}, D::Refuse},
        {{"zavlin://app:8080/", false, false}, D::Refuse},
        {{"zavlin://user@app/", false, false}, D::Refuse},
        {{"https://nodejs.org/", false, true}, D::OpenExternally},
        {{"https://nodejs.org/", true, true}, D::OpenExternally},
        {{"HTTP://example.com/", false, true}, D::OpenExternally},
        {{"mailto:security@example.com", false, true}, D::OpenExternally},
        {{"tel:+4930123456", true, true}, D::OpenExternally},
        {{"https://example.com/", false, false}, D::Refuse},  // a script, not the user
        {{"file:///etc/passwd", false, true}, D::Refuse},
        {{"javascript:alert(1)", false, true}, D::Refuse},
        {{"data:text/html,<p>x</p>", false, true}, D::Refuse},
        {{"about:blank", false, true}, D::Refuse},
        {{"ftp://example.com/", false, true}, D::Refuse},
        {{"not a url", false, true}, D::Refuse},
    };
    // Streaming the address makes a failing case name itself.
    for (const auto& c : cases)
        EXPECT_EQ(decide_navigation(c.request), c.decision) << c.request.uri;
}

TEST(IsOpenableUrl, AllowsFourSchemesOnly) {
    for (const std::string_view uri : {"http://a", "https://a/b?c", "mailto:a@b", "tel:123"})
        EXPECT_TRUE(is_openable_url(uri)) << uri;
    // The app's own address is not openable, and text that does not parse as a URL with a scheme,
    // such as "" or "https", is refused.
    for (const std::string_view uri : {"file:///tmp/x", "zavlin://app/", "smb://host/share",
                                       "x-scheme-handler:foo", "", "https"})
        EXPECT_FALSE(is_openable_url(uri)) << uri;
}

}  // namespace
}  // namespace zavlin::gui
