#pragma once
// Home folders for tests of the security report and the views: installed versions, registered
// projects and a security cache of a chosen age.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/installed.hpp"
#include "model/registry.hpp"
#include "model/runtime_kind.hpp"
#include "model/severity.hpp"
#include "security/advisory.hpp"
#include "security/cycle.hpp"
#include "workflow/core_context.hpp"

namespace zavlin::test_support {

// The version folder home/runtimes/<kind>/<version> with a file of `payload_bytes` bytes, and
// its metadata file when `metadata` is given.
void add_installed(const std::filesystem::path& home, RuntimeKind kind, std::string_view version,
                   const std::optional<RuntimeMetadata>& metadata = std::nullopt,
                   std::size_t payload_bytes = 0);

// Metadata of an installed version, as the installer writes it.
RuntimeMetadata metadata_of(RuntimeKind kind, std::string_view version, Arch arch,
                            bool rosetta = false, std::optional<std::string> lts = std::nullopt);

// Writes eol.json, advisories.json and fetched-at, then dates fetched-at `age` in the past.
void write_cache_aged(const std::filesystem::path& home, const std::map<RuntimeKind, Schedule>& eol,
                      const std::vector<Advisory>& advisories, std::chrono::seconds age);

// A release line with its end of security support and, when given, of active support.
Cycle line(std::string name, std::optional<std::string> security_until,
           std::optional<std::string> active_until = std::nullopt,
           std::optional<std::string> latest = std::nullopt);

Advisory advisory(std::string id, RuntimeKind kind, std::string vulnerable, std::string patched,
                  Severity severity);

// A project folder under `root` with the given files (name, content), registered under `name`;
// its last commit `commit_date` (YYYY-MM-DD) when given.
ProjectRecord project_at(const std::filesystem::path& root, std::string name,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         std::optional<std::string> commit_date = std::nullopt);

// Saves a registry holding `projects`.
void register_projects(const std::filesystem::path& home, std::vector<ProjectRecord> projects);

// A context for `home` with `user_home` as the stop folder, the home's config.json, services
// under `service_base`, and retries that do not sleep.
CoreContext context_for(const std::filesystem::path& home, const std::filesystem::path& user_home,
                        std::string_view service_base);

}  // namespace zavlin::test_support
