#pragma once
// ScanSummary: what one scan found, in three numbers, and the folders it could not read.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/json_record.hpp"
#include "workflow/scan.hpp"

namespace zavlin {

// A folder the scan could not read, and why; the path as text (not UTF-8 shown as U+FFFD).
struct UnreadFolderView {
    std::string path;
    std::string reason;

    bool operator==(const UnreadFolderView&) const = default;
};

// Fields in the order they are serialized; none is ever left out.
struct ScanSummary {
    std::uint64_t projects = 0;  // projects this scan registered (not the registry's total)
    std::uint64_t visited = 0;   // folders the walk reached
    double seconds = 0;          // the scan's duration, with its fraction
    std::vector<UnreadFolderView> unread;  // by path; the projects registered below them stayed

    bool operator==(const ScanSummary&) const = default;
};

// The summary of a scan's outcome.
ScanSummary scan_summary(const ScanOutcome& outcome);

template <>
struct JsonRecord<UnreadFolderView> {
    static constexpr std::string_view name = "UnreadFolder";
    static constexpr auto fields = std::tuple{
        json_field("path", &UnreadFolderView::path),
        json_field("reason", &UnreadFolderView::reason),
    };
};

template <>
struct JsonRecord<ScanSummary> {
    static constexpr std::string_view name = "ScanSummary";
    static constexpr auto fields = std::tuple{
        json_field("projects", &ScanSummary::projects),
        json_field("visited", &ScanSummary::visited),
        json_field("seconds", &ScanSummary::seconds),
        json_field("unread", &ScanSummary::unread),
    };
};

}  // namespace zavlin
