#pragma once
// Which addresses the core may fetch: https everywhere, plain http only on this machine.

#include <optional>
#include <string>
#include <string_view>

namespace zavlin {

// True for "localhost", an IPv4 address in 127.0.0.0/8 and the IPv6 loopback (with or without
// brackets). Host names are compared without regard to ASCII case.
bool is_loopback_host(std::string_view host);

// Why `url` must not be fetched, or nothing when it may: it must be an absolute https address,
// or an http address whose host is a loopback host. Applies to redirect targets too.
std::optional<std::string> url_refusal(std::string_view url);

}  // namespace zavlin
