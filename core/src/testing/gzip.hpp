#pragma once
// gzip compression for test fixtures.

#include <string>
#include <string_view>

namespace zavlin {

// `data` as one gzip member (what a server sends with Content-Encoding: gzip).
std::string gzip_compress(std::string_view data);

}  // namespace zavlin
