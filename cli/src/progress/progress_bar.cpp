#include "progress/progress_bar.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "ui/bytes.hpp"

namespace zavlin {
namespace {

constexpr std::string_view k_filled_cell = "\u2501";  // ━
constexpr std::string_view k_empty_cell = "\u2500";   // ─

}  // namespace

std::string progress_bar_line(std::uint64_t done, std::optional<std::uint64_t> total) {
    // An unknown or zero length gives no ratio to draw.
    if (!total || *total == 0) return fmt::format("\r  downloading {}   ", format_bytes(done));

    const double ratio = std::min(static_cast<double>(done) / static_cast<double>(*total), 1.0);
    // lround rounds halves away from zero.
    const long filled = std::lround(ratio * k_progress_bar_width);
    std::string bar;
    for (long cell = 0; cell < k_progress_bar_width; ++cell) {
        bar += cell < filled ? k_filled_cell : k_empty_cell;
    }
    return fmt::format("\r  {} {:5.1f}%  {} / {}   ", bar, ratio * 100.0, format_bytes(done),
                       format_bytes(*total));
}

ProgressBar::ProgressBar()
    : ProgressBar(stderr, ::isatty(STDERR_FILENO) == 1,
                  [] { return std::chrono::steady_clock::now(); }) {}

ProgressBar::ProgressBar(std::FILE* out, bool enabled, MonotonicClock now)
    : m_out(out),
      m_enabled(enabled),
      m_now(std::move(now)),
      // A second in the past, so the first advance always draws.
      m_last_draw(m_now() - std::chrono::seconds(1)) {}

void ProgressBar::start(std::string_view label, std::optional<std::uint64_t> total) {
    m_label = std::string(label);
    m_total = total;
    std::string text = fmt::format("  \u2193 {}\n", m_label);
    // The first drawing does not count against the redraw interval.
    if (m_enabled) text += progress_bar_line(0, m_total);
    write(text);
}

void ProgressBar::advance(std::uint64_t downloaded) {
    if (!m_enabled) return;
    const auto now = m_now();
    if (now - m_last_draw < k_progress_redraw_interval) return;
    m_last_draw = now;
    write(progress_bar_line(downloaded, m_total));
}

void ProgressBar::finish() {
    if (!m_enabled) return;
    // Back to the start of the line, then erase it.
    write("\r\x1b[2K");
}

void ProgressBar::write(const std::string& text) {
    ::flockfile(m_out);
    (void)std::fwrite(text.data(), 1, text.size(), m_out);
    (void)std::fflush(m_out);
    ::funlockfile(m_out);
}

}  // namespace zavlin
