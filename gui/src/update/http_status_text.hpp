#pragma once
// HTTP status codes as people read them.

#include <cstdint>
#include <string>

namespace zavlin {

// The code and its standard reason phrase, "404 Not Found"; the code alone when it has none.
std::string http_status_text(std::uint16_t status);

}  // namespace zavlin
