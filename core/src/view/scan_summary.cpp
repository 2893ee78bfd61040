#include "view/scan_summary.hpp"

#include "util/path_text.hpp"

namespace zavlin {

ScanSummary scan_summary(const ScanOutcome& outcome) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(outcome.elapsed);
    const auto rest = outcome.elapsed - whole;
    ScanSummary summary{
        outcome.projects.size(),
        outcome.visited,
        static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1e9,
        {}};
    for (const UnreadFolder& folder : outcome.unread)
        summary.unread.push_back({path_to_text(folder.path), folder.reason});
    return summary;
}

}  // namespace zavlin
