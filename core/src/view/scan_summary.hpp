#pragma once
// ScanSummary: what one scan found, in three numbers.

#include <cstdint>
#include <string_view>
#include <tuple>

#include "util/json_record.hpp"
#include "workflow/scan.hpp"

namespace zavlin {

// Fields in the order they are serialized; none is ever left out.
struct ScanSummary {
    std::uint64_t projects = 0;  // projects this scan found (not the registry's total)
    std::uint64_t visited = 0;   // folders the walk reached
    double seconds = 0;          // the scan's duration, with its fraction

    bool operator==(const ScanSummary&) const = default;
};

// The summary of a scan's outcome.
ScanSummary scan_summary(const ScanOutcome& outcome);

template <>
struct JsonRecord<ScanSummary> {
    static constexpr std::string_view name = "ScanSummary";
    static constexpr auto fields = std::tuple{
        json_field("projects", &ScanSummary::projects),
        json_field("visited", &ScanSummary::visited),
        json_field("seconds", &ScanSummary::seconds),
    };
};

}  // namespace zavlin
