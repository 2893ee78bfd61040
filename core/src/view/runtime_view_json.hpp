#pragma once
// The JSON forms of the runtime views (written only; absent optional keys are left out):
// - RuntimeView: "runtime", "version", "path", "size_bytes", "arch", "rosetta", "lts",
//   "is_default", "used_by", "support", "severity".
// - UnusedRuntimeView: "runtime", "version", "size_bytes", "path".
// - RemoteVersionView: "version", "date", "lts", "security", "installed", "line", "support",
//   "eol".

#include <string_view>
#include <tuple>

#include "util/json_record.hpp"
#include "view/remote_version_view.hpp"
#include "view/runtime_view.hpp"

namespace zavlin {

template <>
struct JsonRecord<RuntimeView> {
    static constexpr std::string_view name = "RuntimeView";
    static constexpr auto fields = std::tuple{
        json_field("runtime", &RuntimeView::runtime),
        json_field("version", &RuntimeView::version),
        json_field("path", &RuntimeView::path),
        json_field("size_bytes", &RuntimeView::size_bytes),
        json_field("arch", &RuntimeView::arch),
        json_field("rosetta", &RuntimeView::rosetta),
        json_field("lts", &RuntimeView::lts),
        json_field("is_default", &RuntimeView::is_default),
        json_field("used_by", &RuntimeView::used_by),
        json_field("support", &RuntimeView::support),
        json_field("severity", &RuntimeView::severity),
    };
};

template <>
struct JsonRecord<UnusedRuntimeView> {
    static constexpr std::string_view name = "UnusedRuntimeView";
    static constexpr auto fields = std::tuple{
        json_field("runtime", &UnusedRuntimeView::runtime),
        json_field("version", &UnusedRuntimeView::version),
        json_field("size_bytes", &UnusedRuntimeView::size_bytes),
        json_field("path", &UnusedRuntimeView::path),
    };
};

template <>
struct JsonRecord<RemoteVersionView> {
    static constexpr std::string_view name = "RemoteVersionView";
    static constexpr auto fields = std::tuple{
        json_field("version", &RemoteVersionView::version),
        json_field("date", &RemoteVersionView::date),
        json_field("lts", &RemoteVersionView::lts),
        json_field("security", &RemoteVersionView::security),
        json_field("installed", &RemoteVersionView::installed),
        json_field("line", &RemoteVersionView::line),
        json_field("support", &RemoteVersionView::support),
        json_field("eol", &RemoteVersionView::eol),
    };
};

}  // namespace zavlin
