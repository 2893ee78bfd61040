#pragma once
// The update feed: one JSON document at the feed address describing the newest release.
//
//     {
//       "version": "0.2.0",
//       "notes": "What changed, as text.",
//       "pub_date": "2025-06-01T12:00:00Z",
//       "platforms": {
//         "linux-x86_64": {
//           "url": "https://.../zavlin-gui-0.2.0-linux-x86_64.tar.gz",
//           "signature": "untrusted comment: ...\n...\ntrusted comment: version:0.2.0 ...\n...\n"
//         },
//         "linux-aarch64": { "url": "...", "signature": "..." }
//       }
//     }
//
// `version` (required): the release's semantic version, without a leading "v".
// `notes` (optional, string or null): release notes shown as they are.
// `pub_date` (optional): the publication time; informational, never read.
// `platforms` (required): one entry per platform key, "<os>-<arch>" with os "linux" and arch
// "x86_64" or "aarch64". Each entry holds the `url` of the release archive (a gzip-compressed
// tar) and the whole text of its minisign signature file as `signature`. Other keys are ignored.
// The entry for the running platform is required: a feed without it is not valid for this app.

#include <optional>
#include <string>
#include <string_view>

#include "model/semver.hpp"
#include "util/expected.hpp"

namespace zavlin {

// The newest release as the feed describes it for one platform.
struct FeedRelease {
    Version version;
    std::string version_text;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
};

// The platform key of this build: "linux-x86_64" or "linux-aarch64".
std::string feed_platform_key();

// The release `document` offers for `platform`; the reason it is not a valid feed otherwise.
Expected<FeedRelease, std::string> parse_feed(std::string_view document, std::string_view platform);

}  // namespace zavlin
