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
#include "update/download.hpp"
#include "update/feed.hpp"
#include "update/install_lock.hpp"
#include "update/install_root.hpp"
#include "update/minisign.hpp"
#include "update/release_version.hpp"
#include "update/temp_path.hpp"
#include "update/update_settings.hpp"
#include "util/self_exe.hpp"

namespace zavlin {
namespace fs = std::filesystem;

struct Updater::State {
    HttpAgent agent;
    std::string feed_url;
    std::optional<MinisignPublicKey> key;  // none: updates are not configured
    Version current;
    fs::path root;
};

namespace {

// The folder of versions the running app was started from, else the user's default.
Result<fs::path> running_install_root() {
    if (auto own = self_exe_path()) {
        if (auto root = install_root_of(*own)) return *root;
    }
    return default_install_root();
}

// Downloads, verifies and unpacks the update, then makes it current. The root is locked and
// writable. Answers the version `current` named before.
Result<std::optional<std::string>> install_locked(const HttpAgent& agent,
                                                  const MinisignPublicKey& key,
                                                  const Version& running, const fs::path& root,
                                                  const Update& update, const Version& offered,
                                                  const Updater::ChunkCallback& on_chunk,
                                                  const Updater::FinishedCallback& on_finished) {
    auto download = TempPath::create_file(root, k_download_prefix);
    if (!download) return download.error();
    if (auto fetched = download_release(agent, update.url, download->path(), on_chunk); !fetched) {
        return fetched.error();
    }
    if (on_finished) on_finished();

    // Nothing of the download is unpacked before its signature and version are proven.
    auto signature = parse_minisign_signature(update.signature);
    if (!signature) return signature.error();
    if (auto verified = verify_minisign(key, *signature, download->path()); !verified) {
        return verified.error();
    }
    if (auto allowed = check_signed_version(signature->trusted_comment, offered, running);
        !allowed) {
        return allowed.error();
    }

    auto staging = TempPath::create_folder(root, k_staging_prefix);
    if (!staging) return staging.error();
    if (auto unpacked = unpack_archive(download->path(), staging->path(), ArchiveFormat::TarGz, 0);
        !unpacked) {
        return unpacked.error();
    }
    if (auto checked = check_version_folder(staging->path()); !checked) return checked.error();
    // The staging folder was made private; the version folder is as readable as an installed
    // program usually is.
    if (::chmod(staging->path().c_str(), 0755) != 0) return io_error_at_errno(staging->path());
    return activate_version(root, staging->path(), version_to_string(offered));
}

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
        .agent = HttpAgent(),
        .feed_url = std::move(config.feed_url),
        .key = key,
        .current = *current,
        .root = std::move(root),
    }));
}

Result<std::optional<Update>> Updater::check() const {
    const State& state = *m_state;
    auto document = fetch_text(state.agent, state.feed_url);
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
        return config_error(fmt::format(
            "version {} is not newer than the running version {}; nothing was installed",
            update.version, version_to_string(state.current)));
    }

    auto lock = InstallLock::for_process();
    if (!lock) return lock.error();
    if (auto prepared = prepare_install_root(state.root); !prepared) return prepared;
    if (auto locked = lock->lock_root(state.root); !locked) return locked;

    auto previous = install_locked(state.agent, *state.key, state.current, state.root, update,
                                   *offered, on_chunk, on_finished);
    if (!previous) return previous.error();
    std::set<std::string> keep{version_to_string(*offered)};
    if (*previous) keep.insert(**previous);
    prune_install_root(state.root, keep);
    return {};
}

Result<void> Updater::restart() const {
    const std::string program = stable_program_path(m_state->root).string();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), argv);
    return config_error(fmt::format("could not restart the app from {}: {}", program,
                                    IoError::from_errno(errno).message()));
}

}  // namespace zavlin
