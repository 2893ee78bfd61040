/*
 * Orders release lists for the feeds, newest version first.
 */
#include "install/sources/remote_release.hpp"

#include <algorithm>

namespace zavlin {

void sort_newest_first(std::vector<RemoteRelease>& releases) {
    // Swapping the comparison sorts in descending order, and the stable sort keeps equal versions
    // in feed order.
    std::stable_sort(
        releases.begin(), releases.end(),
        [](const RemoteRelease& a, const RemoteRelease& b) { return b.version < a.version; });
}

}  // namespace zavlin
