#pragma once
// The invoke key: 16 random bytes drawn at every start, as Z85 text. It lives only in memory,
// is written into the page's bridge script, and every bridge request must carry it. It is never
// stored or logged, so it has no printing operator.

#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace zavlin::gui {

class InvokeKey {
public:
    // A fresh key from the system's random source; fails with a message when the source does.
    static Expected<InvokeKey, std::string> generate();

    // Whether `candidate` is this key, compared in time that does not depend on where they differ.
    bool matches(std::string_view candidate) const;

    // The 20-character text, for the bridge script alone.
    const std::string& text() const { return m_text; }

private:
    explicit InvokeKey(std::string text) : m_text(std::move(text)) {}
    std::string m_text;
};

}  // namespace zavlin::gui
