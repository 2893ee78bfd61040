#include "view/project_git_view.hpp"

#include "model/activity.hpp"
#include "util/url_userinfo.hpp"

namespace zavlin {

ProjectGitView build_project_git_view(const std::optional<GitInfo>& git,
                                      const std::optional<std::string>& last_modified,
                                      CalendarDate today) {
    ProjectGitView view;
    if (git) {
        view.branch = git->branch;
        // A registry written before credentials were dropped from remotes may still hold one.
        if (git->remote) view.remote = without_url_userinfo(*git->remote);
        view.last_commit = git->last_commit_date;
        view.last_commit_subject = git->last_commit_subject;
        view.last_commit_author = git->last_commit_author;
    }
    view.days_since_commit = days_since_last_commit(git, today);
    view.active = active_within_days(git, last_modified, today, k_activity_window_days);
    return view;
}

}  // namespace zavlin
