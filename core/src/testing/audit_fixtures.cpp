/*
 * Stages homes on disk for audit tests: installed runtime directories with optional metadata, a
 * security cache with a backdated fetch stamp, a project registry, and a CoreContext over a home.
 * The small builders fill model structs with fixed values, so only the fields a test passes vary.
 * A failing encode, write, save or load throws std::runtime_error with the error's message. A
 * broken fixture therefore stops the test rather than leaving partial state behind.
 */
#include "testing/audit_fixtures.hpp"

#include <stdexcept>

#include "model/config.hpp"
#include "model/home.hpp"
#include "security/cache.hpp"
#include "testing/temp_dir.hpp"

namespace zavlin::test_support {

namespace fs = std::filesystem;

// The payload of `payload_bytes` 'x's gives the version directory a known size. Metadata is
// written only when given, so a version without it can be staged.
void add_installed(const fs::path& home, RuntimeKind kind, std::string_view version,
                   const std::optional<RuntimeMetadata>& metadata, std::size_t payload_bytes) {
    const fs::path dir = version_dir(home, kind, version);
    write_text(dir / "bin" / "payload", std::string(payload_bytes, 'x'));
    if (metadata) {
        auto text = encode_runtime_metadata(*metadata);
        if (!text) throw std::runtime_error(text.error().message());
        write_text(dir / k_metadata_file_name, *text);
    }
}

RuntimeMetadata metadata_of(RuntimeKind kind, std::string_view version, Arch arch, bool rosetta,
                            std::optional<std::string> lts) {
    RuntimeMetadata metadata;
    metadata.kind = kind;
    // The parse result is dereferenced unchecked, so `version` must be a parsable version.
    metadata.version = *parse_version(version);
    metadata.arch = arch;
    metadata.rosetta = rosetta;
    metadata.lts = LtsLabel{std::move(lts)};
    metadata.source_url = "https://example.invalid/archive.tar.gz";
    metadata.sha256 = std::string(64, '0');
    metadata.installed_at = "2024-05-01T00:00:00Z";
    metadata.bin_dir = "bin";
    return metadata;
}

void write_cache_aged(const fs::path& home, const std::map<RuntimeKind, Schedule>& eol,
                      const std::vector<Advisory>& advisories, std::chrono::seconds age) {
    // The directory is created first so the cache write has somewhere to go.
    fs::create_directories(security_dir(home));
    if (auto written = write_security_cache(home, eol, advisories, "2024-06-01T00:00:00Z");
        !written)
        throw std::runtime_error(written.error().message());
    // Runs after the cache is written, since the stamp file must exist for last_write_time. An age
    // of 48 hours, for example, makes the cache look fetched two days ago.
    const fs::path stamp = security_dir(home) / k_fetched_at_name;
    fs::last_write_time(stamp, fs::file_time_type::clock::now() - age);
}

Cycle line(std::string name, std::optional<std::string> security_until,
           std::optional<std::string> active_until, std::optional<std::string> latest) {
    Cycle cycle;
    cycle.cycle = std::move(name);
    cycle.security_until = std::move(security_until);
    cycle.active_until = std::move(active_until);
    cycle.latest = std::move(latest);
    return cycle;
}

Advisory advisory(std::string id, RuntimeKind kind, std::string vulnerable, std::string patched,
                  Severity severity) {
    Advisory result;
    result.id = std::move(id);
    result.kind = kind;
    result.vulnerable = std::move(vulnerable);
    result.patched = std::move(patched);
    result.severity = severity;
    return result;
}

// Creates root/name and writes each file into it. Git info is attached only when `commit_date` is
// given.
ProjectRecord project_at(const fs::path& root, std::string name,
                         const std::vector<std::pair<std::string, std::string>>& files,
                         std::optional<std::string> commit_date) {
    ProjectRecord record;
    record.path = root / name;
    fs::create_directories(record.path);
    for (const auto& [file, content] : files) write_text(record.path / file, content);
    record.name = std::move(name);
    if (commit_date) {
        GitInfo git;
        git.last_commit_date = std::move(commit_date);
        record.git = std::move(git);
    }
    return record;
}

void register_projects(const fs::path& home, std::vector<ProjectRecord> projects) {
    fs::create_directories(home);
    // The registry is built fresh from `projects`, not loaded from the home.
    ProjectRegistry registry;
    registry.projects = std::move(projects);
    if (auto saved = save_registry(home, registry); !saved)
        throw std::runtime_error(saved.error().message());
}

CoreContext context_for(const fs::path& home, const fs::path& user_home,
                        std::string_view service_base) {
    CoreContext context;
    context.home = home;
    context.user_home = user_home;
    auto config = load_config(home);
    if (!config) throw std::runtime_error(config.error().message());
    context.config = std::move(*config);
    context.endpoints = service_endpoints_under(service_base);
    // A no-op pause keeps code that waits through the agent from sleeping during tests.
    context.agent.set_pause([](std::chrono::milliseconds) {});
    // Fixed regardless of the host, so platform-dependent choices are the same on every machine.
    context.platform = "darwin";
    return context;
}

}  // namespace zavlin::test_support
