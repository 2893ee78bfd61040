#include "util/url_userinfo.hpp"

#include <algorithm>

namespace zavlin {
namespace {

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

}  // namespace

std::string without_url_userinfo(std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::string(url);
    const std::string_view scheme = url.substr(0, separator);
    if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) return std::string(url);

    // The authority runs to the first "/", "?" or "#"; its user information ends at its last "@".
    const std::size_t start = separator + 3;
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = url.size();
    const std::size_t at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}

}  // namespace zavlin
