#pragma once
// The security cache in <home>/security: eol.json (release lines per kind), advisories.json (the
// advisories) and fetched-at (the time of the last refresh, whose modification time gives the
// data's age). Data older than a day is stale.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/core_error.hpp"
#include "security/security_data.hpp"
#include "util/time.hpp"

namespace zavlin {

inline constexpr std::string_view k_eol_cache_name = "eol.json";
inline constexpr std::string_view k_advisory_cache_name = "advisories.json";
inline constexpr std::string_view k_fetched_at_name = "fetched-at";

// Data stays fresh for exactly this long after fetched-at was written.
inline constexpr std::chrono::seconds k_security_fresh_for{86400};

// Stale when the age is unknown or exceeds k_security_fresh_for.
bool is_stale(std::optional<std::chrono::nanoseconds> age);

// How long before `now` the file time `modified` lies; nothing when it lies in the future.
std::optional<std::chrono::nanoseconds> age_at(TimePoint modified, TimePoint now);

// The documents as the cache writes them: pretty-printed, no final newline; CoreError::Json with
// what "eol cache" or "advisory cache" when some text is not UTF-8.
Result<std::string> encode_eol_cache(const std::map<RuntimeKind, Schedule>& eol);
Result<std::string> encode_advisory_cache(std::span<const Advisory> advisories);

// The documents read back; CoreError::Json (what "eol cache" / "advisory cache") on any error.
Result<std::map<RuntimeKind, Schedule>> decode_eol_cache(std::string_view text);
Result<std::vector<Advisory>> decode_advisory_cache(std::string_view text);

// Reads the cache without touching the network. Missing or undecodable JSON files read as empty;
// a file that exists but cannot be read (or is not UTF-8) is CoreError::Io with its path. The
// age is measured against `clock`.
Result<SecurityData> load_security_data(const std::filesystem::path& home);
Result<SecurityData> load_security_data(const std::filesystem::path& home, const Clock& clock);

// Replaces the three files with the given data, in the order eol.json, advisories.json,
// fetched-at, each through the atomic writer. Both documents are encoded before anything is
// written; when a later write fails, the files already replaced get their previous content back
// (or are removed when they did not exist), so the cache stays as a whole from one refresh.
Result<void> write_security_cache(const std::filesystem::path& home,
                                  const std::map<RuntimeKind, Schedule>& eol,
                                  std::span<const Advisory> advisories,
                                  std::string_view fetched_at);

}  // namespace zavlin
