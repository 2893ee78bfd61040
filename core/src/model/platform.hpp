#pragma once
// The architecture and operating system a build targets; fixed when the program is compiled.

#include <cstdint>
#include <span>
#include <string_view>

namespace zavlin {

enum class Arch : std::uint8_t { arm64, x64 };

// "arm64", "x64": the stored form (metadata, release selection).
std::string_view arch_name(Arch arch);
// "arm64", "x86_64": the form shown in command output and views.
std::string_view arch_display_name(Arch arch);
// The stored forms, for the JSON record layer.
std::span<const std::string_view> json_enum_names(Arch);

#if defined(__aarch64__) || defined(__arm64__)
inline constexpr Arch k_build_arch = Arch::arm64;
#elif defined(__x86_64__)
inline constexpr Arch k_build_arch = Arch::x64;
#else
#error "zavlin builds for arm64 and x86-64 only"
#endif

#if defined(__APPLE__)
// The platform name in release archive names and feeds.
inline constexpr std::string_view k_build_platform = "darwin";
// The operating system's name in messages.
inline constexpr std::string_view k_build_platform_display_name = "macOS";
#else
inline constexpr std::string_view k_build_platform = "linux";
inline constexpr std::string_view k_build_platform_display_name = "Linux";
#endif

}  // namespace zavlin
