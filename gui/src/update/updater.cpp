#include "update/updater.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "http/agent.hpp"
#include "http/fetch.hpp"
#include "http/url_policy.hpp"
#include "install/unpack.hpp"
#include "update/archive_paths.hpp"
#include "update/download.hpp"
#include "update/feed.hpp"
#include "update/install_lock.hpp"
#include "update/install_root.hpp"
#include "update/minisign.hpp"
#include "update/release_version.hpp"
#include "update/system_proxy.hpp"
#include "update/temp_path.hpp"
#include "update/update_settings.hpp"
#include "util/interrupt_scope.hpp"
#include "util/read_file.hpp"
#include "util/self_exe.hpp"

namespace zavlin {
namespace fs = std::filesystem;

struct Updater::State {
    HttpAgent feed_agent;     // whole answers within the feed's deadline
    HttpAgent archive_agent;  // as long as the archive keeps arriving
    std::string feed_url;
    std::optional<MinisignPublicKey> key;  // none: updates are not configured
    Version current;
    fs::path root;
    UpdateLimits limits;
};

namespace {

// The updater's way onto the network: the user's proxy and the system's trust store, unlike the
// core's agent, and bodies taken as sent, so the limits count what crosses the network.
HttpAgent updater_agent(const UpdateConfig& config, std::chrono::milliseconds deadline) {
    return HttpAgent(HttpAgentOptions{
        .trust = HttpAgentOptions::Trust::system,
        .proxy = config.proxy.proxy,
        .no_proxy = config.proxy.no_proxy,
        .decode_content = false,
        .min_speed = config.limits.min_speed,
        .min_speed_time = config.limits.min_speed_time,
        .deadline = deadline,
    });
}

// The temporary download is gone by the time an error is read: errors about it, or about the
// folder it is unpacked into, name the update instead.
CoreError about_update(CoreError error, const Update& update) {
    if (const auto* archive = error.get_if<CoreError::Archive>()) {
        return CoreError::UpdateFailed{
            fmt::format("the archive of version {} ({}) cannot be unpacked: {}", update.version,
                        update.url, archive->message)};
    }
    if (const auto* io = error.get_if<CoreError::Io>()) {
        return CoreError::UpdateFailed{fmt::format("version {} ({}) could not be installed: {}",
                                                   update.version, update.url,
                                                   io->source.message())};
    }
    return error;
}

// The folder of versions the running app was started from, else the user's default.
Result<fs::path> running_install_root() {
    if (auto own = self_exe_path()) {
        if (auto root = install_root_of(*own)) return *root;
    }
    return default_install_root();
}

// Where an update goes and what it is checked against.
struct InstallTarget {
    const HttpAgent& agent;
    std::uint64_t max_archive_bytes;
    const MinisignPublicKey& key;
    const Version& running;
    const fs::path& root;  // locked and writable
};

// Downloads, verifies and unpacks the update, then makes it current. Answers the version
// `current` named before.
Result<std::optional<std::string>> install_locked(const InstallTarget& target, const Update& update,
                                                  const Version& offered,
                                                  const Updater::ChunkCallback& on_chunk,
                                                  const Updater::FinishedCallback& on_finished) {
    auto download = TempPath::create_file(target.root, k_download_prefix);
    if (!download) return download.error();
    if (auto fetched = download_release(target.agent, update.url, download->path(),
                                        target.max_archive_bytes, on_chunk);
        !fetched) {
        return fetched.error();
    }
    if (on_finished) on_finished();

    // Nothing of the download is unpacked before its signature and version are proven.
    auto signature = parse_minisign_signature(update.signature);
    if (!signature) return signature.error();
    {
        // Read whole, within the limit the download kept to, and let go before unpacking.
        auto archive = must_read_file(
            download->path(), {.follow_links = false, .max_bytes = target.max_archive_bytes});
        if (!archive) return about_update(io_error_at(download->path(), archive.error()), update);
        if (auto verified = verify_minisign(target.key, *signature, *archive); !verified) {
            return verified.error();
        }
    }
    if (auto allowed = check_signed_version(signature->trusted_comment, offered, target.running);
        !allowed) {
        return allowed.error();
    }

    // The unpacker would drop an entry that leads outside the version folder without a word;
    // such an archive is refused whole before anything of it is written.
    if (auto checked = check_archive_paths(download->path()); !checked) {
        return about_update(checked.error(), update);
    }
    auto staging = TempPath::create_folder(target.root, k_staging_prefix);
    if (!staging) return staging.error();
    if (auto unpacked = unpack_archive(download->path(), staging->path(), ArchiveFormat::TarGz, 0);
        !unpacked) {
        return about_update(unpacked.error(), update);
    }
    if (auto checked = check_version_folder(staging->path()); !checked) return checked.error();
    // The staging folder was made private; the version folder is as readable as an installed
    // program usually is.
    if (::chmod(staging->path().c_str(), 0755) != 0) {
        return about_update(io_error_at_errno(staging->path()), update);
    }
    // A program that is ending makes nothing current: the attempt is taken back instead.
    if (interrupt_requested()) return interrupted_error();
    return activate_version(target.root, staging->path(), version_to_string(offered));
}

// Takes back the install root an attempt created, when the attempt fails.
class CreatedRoot {
public:
    CreatedRoot(fs::path root, std::optional<fs::path> created)
        : m_root(std::move(root)), m_created(std::move(created)) {}
    ~CreatedRoot() {
        if (m_created) remove_created_root(m_root, *m_created);
    }
    CreatedRoot(const CreatedRoot&) = delete;
    CreatedRoot& operator=(const CreatedRoot&) = delete;

    void keep() { m_created.reset(); }

private:
    fs::path m_root;
    std::optional<fs::path> m_created;
};

}  // namespace

Result<UpdateConfig> build_update_config(std::string current_version) {
    // An app started from a folder of versions updates that folder (and a system-wide one that
    // is not writable is refused there); a copy started from elsewhere installs into the user's.
    auto root = running_install_root();
    if (!root) return root.error();
    UpdateSettings settings = update_settings_from_environment();
    return UpdateConfig{
        .feed_url = std::move(settings.feed_url),
        .public_key = std::move(settings.public_key),
        .current_version = std::move(current_version),
        .install_root = std::move(*root),
        .proxy = proxy_from_environment(),
    };
}

Result<Updater> Updater::make(UpdateConfig config) {
    if (auto refusal = url_refusal(config.feed_url)) {
        return config_error(fmt::format("the update feed address {} cannot be used: {}",
                                        config.feed_url, *refusal));
    }
    const auto current = parse_version(config.current_version);
    if (!current) {
        return config_error(
            fmt::format("the app's version {} is not a semantic version", config.current_version));
    }
    std::optional<MinisignPublicKey> key;
    if (config.public_key.find_first_not_of(" \t\r\n") != std::string::npos) {
        auto parsed = parse_minisign_public_key(config.public_key);
        if (!parsed) return parsed.error();
        key = *parsed;
    }
    if (config.install_root.empty()) {
        auto root = default_install_root();
        if (!root) return root.error();
        config.install_root = std::move(*root);
    }
    std::error_code error;
    fs::path root = fs::absolute(config.install_root, error);
    if (error) return io_error_at(config.install_root, IoError{error, {}});
    return Updater(std::make_shared<const State>(State{
        .feed_agent = updater_agent(config, config.limits.feed_deadline),
        .archive_agent = updater_agent(config, std::chrono::milliseconds{0}),
        .feed_url = std::move(config.feed_url),
        .key = key,
        .current = *current,
        .root = std::move(root),
        .limits = config.limits,
    }));
}

Result<std::optional<Update>> Updater::check() const {
    const State& state = *m_state;
    auto document = fetch_text(state.feed_agent, state.feed_url, state.limits.feed_bytes);
    if (!document) {
        if (document.error().is<CoreError::HttpStatus>()) {
            return config_error(std::string(k_release_json_error));
        }
        return document.error();
    }
    auto release = parse_feed(*document, feed_platform_key());
    if (!release) return config_error(fmt::format("{}: {}", k_release_json_error, release.error()));
    if (!is_newer_version(release->version, state.current)) return std::optional<Update>{};
    return std::optional<Update>(Update{
        .version = std::move(release->version_text),
        .notes = std::move(release->notes),
        .url = std::move(release->url),
        .signature = std::move(release->signature),
    });
}

Result<void> Updater::download_and_install(const Update& update, const ChunkCallback& on_chunk,
                                           const FinishedCallback& on_finished) const {
    const State& state = *m_state;
    if (!state.key) return config_error(std::string(k_updates_not_configured));
    const auto offered = parse_version(update.version);
    if (!offered) {
        return config_error(
            fmt::format("the offered version {} is not a semantic version", update.version));
    }
    if (!is_newer_version(*offered, state.current)) {
        return CoreError::UpdateFailed{fmt::format(
            "version {} is not newer than the running version {}; nothing was installed",
            update.version, version_to_string(state.current))};
    }

    auto lock = InstallLock::for_process();
    if (!lock) return lock.error();
    auto created = prepare_install_root(state.root);
    if (!created) return created.error();
    // Declared after the lock: a root this attempt made is taken back while it is still locked.
    CreatedRoot made(state.root, *created);
    if (auto locked = lock->lock_root(state.root); !locked) return locked;
    remove_leftovers(state.root);

    const InstallTarget target{state.archive_agent, state.limits.archive_bytes, *state.key,
                               state.current, state.root};
    auto previous = install_locked(target, update, *offered, on_chunk, on_finished);
    if (!previous) return previous.error();
    made.keep();
    std::set<std::string> keep{version_to_string(*offered)};
    if (*previous) keep.insert(**previous);
    remove_other_versions(state.root, keep);
    return {};
}

Result<void> Updater::restart() const {
    // A program that is ending is not started again; what was made current runs at the next start.
    if (interrupt_requested()) return interrupted_error();
    const std::string program = stable_program_path(m_state->root).string();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    return CoreError::UpdateFailed{fmt::format("could not restart the app from {}: {}", program,
                                               IoError::from_errno(errno).message())};
}

}  // namespace zavlin
