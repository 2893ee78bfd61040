#include "util/user_home.hpp"

namespace zavlin {

std::filesystem::path expand_user_home(const std::string& text,
                                       const std::filesystem::path& user_home) {
    if (text == "~") return user_home;
    if (text.starts_with("~/")) return user_home / text.substr(2);
    return std::filesystem::path(text);
}

}  // namespace zavlin
