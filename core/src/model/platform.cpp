/*
 * Maps each Arch value to its stored and its displayed name by indexing two parallel tables with
 * the enumerator's numeric value.
 */
#include "model/platform.hpp"

#include <array>

namespace zavlin {
namespace {

// Both tables follow the enumerator order arm64, x64.
constexpr std::array<std::string_view, 2> k_arch_names = {"arm64", "x64"};
constexpr std::array<std::string_view, 2> k_arch_display_names = {"arm64", "x86_64"};

}  // namespace

std::string_view arch_name(Arch arch) {
    return k_arch_names[static_cast<std::size_t>(arch)];
}

std::string_view arch_display_name(Arch arch) {
    return k_arch_display_names[static_cast<std::size_t>(arch)];
}

std::span<const std::string_view> json_enum_names(Arch) {
    return k_arch_names;
}

}  // namespace zavlin
