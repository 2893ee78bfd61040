/*
 * Turns a kind's cached release list into rows for the remote listing, dropping pre-releases. The
 * outer function loads the releases, the texts of the installed versions and the kind's release
 * lines from the security cache. It then pulls rows one at a time from next_remote_version_view,
 * which moves a shared cursor through the list. A failed load ends the call with its error before
 * any row is built.
 */
#include "view/remote_version_view.hpp"

#include <fmt/format.h>

#include "install/sources/release_index_cache.hpp"
#include "model/installed.hpp"
#include "security/cache.hpp"
#include "security/support_state.hpp"
#include "workflow/release_list.hpp"

namespace zavlin {

Result<std::vector<RemoteVersionView>> remote_version_views(const CoreContext& context,
                                                            RuntimeKind kind) {
    // The date is fixed once here, so every row of one listing is judged on the same day.
    return remote_version_views(context, kind, today_utc());
}

Result<std::vector<RemoteVersionView>> remote_version_views(const CoreContext& context,
                                                            RuntimeKind kind, CalendarDate today) {
    // The releases, newest first.
    auto releases = cached_release_list(context, kind);
    if (!releases) return std::move(releases).error();

    // The installed versions' texts.
    auto installed = list_installed(context.home, kind);
    if (!installed) return std::move(installed).error();
    // Matching is by version text: an installed "20.18.0" marks only the release whose text is
    // exactly that.
    std::set<std::string> installed_texts;
    for (const InstalledRuntime& runtime : *installed)
        installed_texts.insert(version_to_string(runtime.version));

    // The kind's release lines from the cache as it is.
    auto data = load_security_data(context.home);
    if (!data) return std::move(data).error();
    // A null schedule gives an empty span; the tests expect each row's support to read "unknown"
    // then.
    const Schedule* schedule = eol_cycles_for_kind(*data, kind);
    const std::span<const Cycle> cycles =
        schedule ? std::span<const Cycle>(schedule->cycles) : std::span<const Cycle>();

    // One view per release that is not a pre-release.
    std::vector<RemoteVersionView> views;
    std::size_t position = 0;
    while (auto view =
               next_remote_version_view(*releases, position, installed_texts, cycles, today))
        views.push_back(std::move(*view));
    return views;
}

std::optional<RemoteVersionView> next_remote_version_view(std::span<const RemoteRelease> releases,
                                                          std::size_t& position,
                                                          const std::set<std::string>& installed,
                                                          std::span<const Cycle> cycles,
                                                          CalendarDate today) {
    while (position < releases.size()) {
        // position moves past each release before it is checked, so a skipped pre-release is never
        // read again and the next call resumes after the row just returned.
        const RemoteRelease& release = releases[position++];
        if (release.version.is_prerelease()) continue;
        RemoteVersionView view;
        view.version = version_to_string(release.version);
        view.date = release.date;
        view.lts = release.lts;
        view.security = release.security;
        view.installed = installed.contains(view.version);
        // The line is named by the major number alone, so 0.12.18 gives "0.x", while its support
        // is looked up by major and minor and so matches a "0.12" cycle.
        view.line = fmt::format("{}.x", release.version.major);
        const SupportState support =
            support_state_for_version(cycles, release.version.major, release.version.minor, today);
        view.support = std::string(support_state_name(support));
        // eol is set only by the Eol state; EolSoon and Maintenance leave it false.
        view.eol = support.is<SupportState::Eol>();
        return view;
    }
    return std::nullopt;
}

}  // namespace zavlin
