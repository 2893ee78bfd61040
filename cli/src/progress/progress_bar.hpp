#pragma once
// Download progress as a one-line bar redrawn in place on standard error, for people.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "install/install_progress.hpp"

namespace zavlin {

// The bar's width in cells.
inline constexpr int k_progress_bar_width = 28;
// Redraws closer together than this are skipped.
inline constexpr std::chrono::milliseconds k_progress_redraw_interval{80};

// One drawing of the bar with `done` bytes, starting with "\r" and without a line feed:
// "\r  {bar} {percent}%  {done} / {total}   " when `total` is known and not 0, else
// "\r  downloading {done}   ".
std::string progress_bar_line(std::uint64_t done, std::optional<std::uint64_t> total);

class ProgressBar final : public InstallProgress {
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

    // Draws on standard error, and only when standard error is a terminal (asked once, here).
    ProgressBar();
    // Draws on `out` when `enabled`, reading the time from `now`.
    ProgressBar(std::FILE* out, bool enabled, MonotonicClock now);

    // Writes "  ↓ {label}\n" (even when drawing is disabled), then draws with 0 bytes.
    void start(std::string_view label, std::optional<std::uint64_t> total) override;
    // Redraws with `downloaded` when 80 ms have passed since the last redraw.
    void advance(std::uint64_t downloaded) override;
    // Erases the bar's line.
    void finish() override;

private:
    // Writes `text` to the output under its lock and flushes.
    void write(const std::string& text);

    std::FILE* m_out;
    bool m_enabled;
    MonotonicClock m_now;
    std::optional<std::uint64_t> m_total;
    std::string m_label;
    std::chrono::steady_clock::time_point m_last_draw;
};

}  // namespace zavlin
