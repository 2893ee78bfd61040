/*
 * HTTP status codes are formatted for messages as the number followed by its reason phrase from a
 * fixed table of 41 entries. The table covers 3xx, 4xx and 5xx codes, and a code not in it is
 * shown as the number alone.
 */
#include "update/http_status_text.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace zavlin {
namespace {

// The reason phrases of the IANA registry for the codes a download can end with.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 41> k_reasons{{
    {300, "Multiple Choices"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {511, "Network Authentication Required"},
}};

}  // namespace

// The lookup is a linear search of the table. 404 gives "404 Not Found", while 308 and 999 are not
// listed and give "308" and "999".
std::string http_status_text(std::uint16_t status) {
    std::string text = std::to_string(status);
    const auto found = std::find_if(k_reasons.begin(), k_reasons.end(),
                                    [&](const auto& entry) { return entry.first == status; });
    if (found != k_reasons.end()) text.append(" ").append(found->second);
    return text;
}

}  // namespace zavlin
