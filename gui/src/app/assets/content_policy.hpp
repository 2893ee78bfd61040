#pragma once
// The Content-Security-Policy header that HTML pages are served with.

#include <span>
#include <string>
#include <string_view>

namespace zavlin::gui {

// The configured policy with the build's script hashes added: its "script-src" directive (created
// when missing) gets 'self' unless already there, then every hash. Directives are trimmed and
// joined with "; ". Without hashes the configured directives are returned unchanged.
std::string page_policy(std::string_view configured,
                        std::span<const std::string_view> script_hashes);

}  // namespace zavlin::gui
