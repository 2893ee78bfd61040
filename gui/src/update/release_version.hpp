#pragma once
// Which release version may replace the running app.
//
// The trusted comment of a release's signature names the version it was signed for, as one
// field "version:<semantic version>" among fields separated by spaces or tabs, for example
//
//     trusted comment: version:0.2.0 file:zavlin-gui-0.2.0-linux-x86_64.tar.gz
//
// (`minisign -S -t "version:0.2.0 file:..."`). Because the trusted comment is covered by the
// signature, an old, validly signed archive cannot be offered again as a new version.

#include <optional>
#include <string_view>

#include "error/core_error.hpp"
#include "model/semver.hpp"

namespace zavlin {

// The version the trusted comment names; nothing when it has no "version:" field, more than
// one, or one whose text is not a semantic version.
std::optional<Version> trusted_comment_version(std::string_view trusted_comment);

// Whether `candidate` ranks above `running`; build metadata does not count.
bool is_newer_version(const Version& candidate, const Version& running);

// A signed release may be installed only when its trusted comment names exactly the offered
// version and that version is newer than the running one; CoreError::UpdateFailed saying why
// not.
Result<void> check_signed_version(std::string_view trusted_comment, const Version& offered,
                                  const Version& running);

}  // namespace zavlin
