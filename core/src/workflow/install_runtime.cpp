#include "workflow/install_runtime.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "checksum/verify.hpp"
#include "error/try.hpp"
#include "http/fetch.hpp"
#include "install/download.hpp"
#include "install/install_metadata.hpp"
#include "install/sources/release_index_cache.hpp"
#include "install/sources/release_source.hpp"
#include "install/staging.hpp"
#include "install/unpack.hpp"
#include "model/config.hpp"
#include "model/home.hpp"
#include "util/interrupt_scope.hpp"
#include "workflow/release_list.hpp"

namespace zavlin {
namespace fs = std::filesystem;
namespace {

// The address of the list or digest file to fetch; none for an integrity value.
const std::string* checksum_text_url(const ChecksumSource& checksum) {
    if (const auto* list = std::get_if<ChecksumList>(&checksum)) return &list->url;
    if (const auto* single = std::get_if<ChecksumFile>(&checksum)) return &single->url;
    return nullptr;
}

// Downloads the archive into `archive` and checks it against the published digest. Returns its
// SHA-256.
Result<std::string> download_and_verify(const HttpAgent& agent, const AssetPlan& plan,
                                        const fs::path& archive, InstallProgress& progress) {
    auto downloaded = download_archive(agent, plan.url, archive, plan.file_name, progress);
    if (!downloaded) return downloaded.error();

    std::string checksum_text;
    if (const std::string* url = checksum_text_url(plan.checksum)) {
        auto fetched = fetch_text(agent, *url);
        if (!fetched) return fetched.error();
        checksum_text = std::move(*fetched);
    }

    ZV_TRY(verify_download(plan.checksum, archive, plan.file_name, checksum_text,
                           downloaded->sha256_hex));
    return std::move(downloaded->sha256_hex);
}

// download_and_verify, with the archive deleted when it fails: the staging folder is then empty
// again, so that even an install stopped as the program ends leaves nothing behind.
Result<std::string> download_verified(const HttpAgent& agent, const AssetPlan& plan,
                                      const fs::path& archive, InstallProgress& progress) {
    auto sha256 = download_and_verify(agent, plan, archive, progress);
    if (!sha256) {
        std::error_code ignored;
        fs::remove(archive, ignored);
    }
    return sha256;
}

Result<void> create_folders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return io_error_at(folder, IoError{ec, {}});
    return {};
}

// Whether the version in `version_folder` is whole: its metadata is the last of it to be written.
bool has_metadata(const fs::path& version_folder) {
    std::error_code ec;
    return fs::is_regular_file(version_folder / k_metadata_file_name, ec);
}

// Renames the finished `root` to `target`. Another install of the same version may have put it
// there first, whole, since its metadata is written before its rename: then this install's copy
// is not needed, and the version counts as installed all the same.
Result<void> move_into_place(const fs::path& root, const fs::path& target) {
    if (std::rename(root.c_str(), target.c_str()) == 0) return {};
    const int error = errno;
    if (has_metadata(target)) return {};
    return io_error_at(target, IoError::from_errno(error));
}

// The install proper, once `source` has chosen `resolved`.
Result<InstalledRuntime> install_resolved_release(CoreContext& context, const ReleaseSource& source,
                                                  const ResolvedRelease& resolved,
                                                  InstallProgress& progress,
                                                  const InstallInterlude& before_move) {
    const RuntimeKind kind = source.kind();
    const AssetPlan& plan = resolved.plan;
    const std::string version = version_to_string(resolved.release.version);
    const fs::path target = version_dir(context.home, kind, version);

    // A version with metadata is installed; a folder without it is a leftover to replace.
    if (has_metadata(target)) {
        return CoreError::AlreadyInstalled{runtime_kind_to_string(kind), version, target};
    }
    // What killed installs and removals left goes first, then the leftover, out of sight.
    const fs::path runtimes = runtimes_dir(context.home);
    remove_abandoned_staging(runtimes);
    ZV_TRY(remove_out_of_sight(runtimes, kind, version, target));

    // From here on a signal that asks the program to end only stops the work: the staging
    // folder goes first, then the signal has its effect, since the scope outlives the folder.
    const InterruptScope interrupts;

    // The staging folder; it goes away with everything in it when this function returns, except
    // that once the program is ending (ending_requested), what the unpack put there is left,
    // hidden, to the next sweep of staging folders rather than deleted entry by entry.
    auto staging = StagingFolder::create(runtimes, kind, version);
    if (!staging) return staging.error();

    // Download, hash and verify; nothing below runs on unverified bytes.
    const fs::path archive = staging->path() / plan.file_name;
    auto sha256 = download_verified(context.agent, plan, archive, progress);
    if (!sha256) return sha256.error();

    // Unpack into the folder that becomes the version folder.
    const fs::path root = staging->root();
    ZV_TRY(create_folders(root));
    if (auto unpacked = unpack_archive(archive, root, plan.format, plan.strip_components);
        !unpacked) {
        return unpacked.error();
    }

    // The archive is not part of the version.
    if (::unlink(archive.c_str()) != 0) return io_error_at_errno(archive);

    // Check the layout and complete it (bunx, .zavlin-bin).
    auto bin_dir = source.finish_layout(root, resolved.release);
    if (!bin_dir) return bin_dir.error();

    // The metadata travels inside the folder, so the version appears complete.
    const RuntimeMetadata metadata{
        .kind = kind,
        .version = resolved.release.version,
        .arch = plan.arch,
        .rosetta = resolved.rosetta,
        .lts = LtsLabel{resolved.release.lts},
        .source_url = plan.url,
        .sha256 = std::move(*sha256),
        .installed_at = installed_at_text(system_now()),
        .bin_dir = std::move(*bin_dir),
    };
    ZV_TRY(write_runtime_metadata(root, metadata));

    // The first version of a family becomes its default. config.json's lock is taken only then,
    // and before the version appears, so that a wait that a signal stops leaves nothing behind.
    auto config = load_config(context.home);
    if (!config) return std::move(config).error();
    std::optional<FileLock> config_lock;
    if (!config->defaults.contains(kind)) {
        auto lock = hold_lock(config_lock_path(context.home));
        if (!lock) return std::move(lock).error();
        config_lock = std::move(*lock);
    }

    // One rename puts the whole version in place; readers never see half of it. Once it is
    // there, a signal waits for the install to end.
    if (before_move) before_move();
    if (interrupt_requested()) return interrupted_error();
    ZV_TRY(create_folders(target.parent_path()));
    ZV_TRY(move_into_place(root, target));

    // Read the version back as the inventory sees it.
    auto installed = read_installed_version(context.home, kind, resolved.release.version);
    if (!installed) return installed.error();
    if (!*installed) return CoreError::NotInstalled{runtime_kind_to_string(kind), version};

    // The default, decided on config.json as it stands under its lock, so that a default stored
    // meanwhile by another command is kept.
    if (config_lock) {
        config = update_config(context.home, [&](Config& stored) -> Result<SaveChoice> {
            if (stored.defaults.contains(kind)) return SaveChoice::keep;
            stored.defaults[kind] = version;
            return SaveChoice::save;
        });
        if (!config) return std::move(config).error();
    }
    context.config = std::move(*config);

    return std::move(**installed);
}

}  // namespace

Result<ChosenRelease> choose_release(const CoreContext& context, const RuntimeSpec& spec) {
    // The family's releases, from the hour-long cache when it is fresh.
    auto source = release_source(context, spec.kind);
    auto releases = cached_release_list(context, spec.kind);
    if (!releases) return releases.error();

    // The release the request picks and the archive to fetch for this build.
    auto resolved = source->resolve(*releases, spec.version, context.arch);
    if (!resolved) return resolved.error();
    return ChosenRelease{std::move(source), std::move(*resolved)};
}

Result<InstalledRuntime> install_release(CoreContext& context, const ChosenRelease& chosen,
                                         InstallProgress& progress,
                                         const InstallInterlude& before_move) {
    // The home's skeleton, runtimes included.
    ZV_TRY(ensure_home_dirs(context.home));
    return install_resolved_release(context, *chosen.source, chosen.resolved, progress,
                                    before_move);
}

Result<InstalledRuntime> install_runtime(CoreContext& context, const RuntimeSpec& spec,
                                         InstallProgress& progress) {
    // The home's skeleton first, so that the release index fetched next is kept in its cache.
    ZV_TRY(ensure_home_dirs(context.home));
    auto chosen = choose_release(context, spec);
    if (!chosen) return chosen.error();
    return install_resolved_release(context, *chosen->source, chosen->resolved, progress, {});
}

}  // namespace zavlin
