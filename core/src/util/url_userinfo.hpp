#pragma once
// The user part of an address: "https://user:token@host/repo" carries a credential that must not
// be stored or shown.

#include <string>
#include <string_view>

namespace zavlin {

// `url` without the user information of its authority ("scheme://user:password@host/..." gives
// "scheme://host/..."). Text without "scheme://", or whose authority holds no "@", is returned
// unchanged (so "git@host:org/repo", where no password can appear, stays as it is).
std::string without_url_userinfo(std::string_view url);

}  // namespace zavlin
