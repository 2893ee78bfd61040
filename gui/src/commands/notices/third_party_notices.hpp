#pragma once
// The licence notices of the packages the desktop app is built from (third_party_notices.md,
// compiled in).

#include <span>

namespace zavlin {

// The Markdown document's bytes, UTF-8.
std::span<const unsigned char> third_party_notices_md();

}  // namespace zavlin
