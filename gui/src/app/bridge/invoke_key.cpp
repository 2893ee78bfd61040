/*
 * Draws the invoke key from getentropy and writes it as Z85. A candidate is compared against it
 * without stopping at the first differing character; only a differing length returns early.
 */
#include "app/bridge/invoke_key.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "app/bridge/z85.hpp"

namespace zavlin::gui {

Expected<InvokeKey, std::string> InvokeKey::generate() {
    std::array<unsigned char, 16> bytes{};
    if (::getentropy(bytes.data(), bytes.size()) != 0)
        return std::string("cannot draw the invoke key: ") + std::strerror(errno);
    // 16 bytes is a multiple of four, so the optional always holds text: 16 / 4 × 5 = 20
    // characters.
    auto text = z85_encode(bytes);
    bytes.fill(0);
    return InvokeKey(std::move(*text));
}

bool InvokeKey::matches(std::string_view candidate) const {
    if (candidate.size() != m_text.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < m_text.size(); ++i)
        difference |= static_cast<unsigned char>(m_text[i] ^ candidate[i]);
    return difference == 0;
}

}  // namespace zavlin::gui
