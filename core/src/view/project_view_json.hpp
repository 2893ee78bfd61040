#pragma once
// The JSON forms of the project views (written only; absent optional keys are left out):
// - ProjectView: "path", "name", "runtimes", "branch", "remote", "last_commit",
//   "last_commit_subject", "last_commit_author", "days_since_commit", "active",
//   "node_modules_bytes", "workspace_members", "risk".
// - ProjectRuntimeView: "runtime", "declared", "resolved", "source", "source_kind", "satisfied",
//   "inherited", "support", "severity".
// - ProjectGitView: "branch", "remote", "last_commit", "last_commit_subject",
//   "last_commit_author", "days_since_commit", "active".

#include <span>
#include <string_view>
#include <tuple>

#include "util/json_record.hpp"
#include "view/project_git_view.hpp"
#include "view/project_view.hpp"

namespace zavlin {

// "ok", "eol", "unresolved", "vulnerable", for the JSON record layer.
std::span<const std::string_view> json_enum_names(ProjectRisk);

template <>
struct JsonRecord<ProjectRuntimeView> {
    static constexpr std::string_view name = "ProjectRuntimeView";
    static constexpr auto fields = std::tuple{
        json_field("runtime", &ProjectRuntimeView::runtime),
        json_field("declared", &ProjectRuntimeView::declared),
        json_field("resolved", &ProjectRuntimeView::resolved),
        json_field("source", &ProjectRuntimeView::source),
        json_field("source_kind", &ProjectRuntimeView::source_kind),
        json_field("satisfied", &ProjectRuntimeView::satisfied),
        json_field("inherited", &ProjectRuntimeView::inherited),
        json_field("support", &ProjectRuntimeView::support),
        json_field("severity", &ProjectRuntimeView::severity),
    };
};

template <>
struct JsonRecord<ProjectView> {
    static constexpr std::string_view name = "ProjectView";
    static constexpr auto fields = std::tuple{
        json_field("path", &ProjectView::path),
        json_field("name", &ProjectView::name),
        json_field("runtimes", &ProjectView::runtimes),
        json_field("branch", &ProjectView::branch),
        json_field("remote", &ProjectView::remote),
        json_field("last_commit", &ProjectView::last_commit),
        json_field("last_commit_subject", &ProjectView::last_commit_subject),
        json_field("last_commit_author", &ProjectView::last_commit_author),
        json_field("days_since_commit", &ProjectView::days_since_commit),
        json_field("active", &ProjectView::active),
        json_field("node_modules_bytes", &ProjectView::node_modules_bytes),
        json_field("workspace_members", &ProjectView::workspace_members),
        json_field("risk", &ProjectView::risk),
    };
};

template <>
struct JsonRecord<ProjectGitView> {
    static constexpr std::string_view name = "ProjectGitView";
    static constexpr auto fields = std::tuple{
        json_field("branch", &ProjectGitView::branch),
        json_field("remote", &ProjectGitView::remote),
        json_field("last_commit", &ProjectGitView::last_commit),
        json_field("last_commit_subject", &ProjectGitView::last_commit_subject),
        json_field("last_commit_author", &ProjectGitView::last_commit_author),
        json_field("days_since_commit", &ProjectGitView::days_since_commit),
        json_field("active", &ProjectGitView::active),
    };
};

}  // namespace zavlin
