#include "util/user_home.hpp"

#include "util/real_path.hpp"

namespace zavlin {

std::filesystem::path expand_user_home(const std::string& text,
                                       const std::filesystem::path& user_home) {
    if (text == "~") return user_home;
    if (text.starts_with("~/")) return user_home / text.substr(2);
    return std::filesystem::path(text);
}

WalkStop user_home_stop(const std::filesystem::path& user_home) {
    auto real = real_path(user_home);
    return WalkStop{user_home, real ? std::move(*real) : user_home};
}

}  // namespace zavlin
