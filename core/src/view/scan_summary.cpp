#include "view/scan_summary.hpp"

namespace zavlin {

ScanSummary scan_summary(const ScanOutcome& outcome) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(outcome.elapsed);
    const auto rest = outcome.elapsed - whole;
    return ScanSummary{
        outcome.projects.size(), outcome.visited,
        static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1e9};
}

}  // namespace zavlin
