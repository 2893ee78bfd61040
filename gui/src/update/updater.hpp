#pragma once
// The desktop app's self-updater: asks the update feed whether a newer release exists, downloads
// its archive, verifies it against the build's public key, installs it beside the running
// version and restarts the app from it.
//
// Formats: the feed in update/feed.hpp, keys and signatures in update/minisign.hpp, the version
// a signature names in update/release_version.hpp, the install folder and the release archive
// in update/install_root.hpp.
//
// Every call blocks the calling thread; run them off the main loop. An Updater may be copied and
// used from several threads; installs are refused while another one runs.
//
// The feed and the archives are fetched through the proxy of the user's environment
// (update/system_proxy.hpp) and checked against the system's trust store, and the traffic is
// bounded (UpdateLimits). Addresses follow the core's rules (http/url_policy.hpp): https, or
// http to a loopback host, redirect targets included.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error/core_error.hpp"
#include "update/system_proxy.hpp"
#include "update/update_settings.hpp"

namespace zavlin {

// How much the updater fetches and how long it waits. A transfer fails once it is slower than
// `min_speed` bytes a second over `min_speed_time`, wherever it is.
struct UpdateLimits {
    std::size_t feed_bytes = std::size_t{1} << 20;
    // The whole feed, from the request to its last byte (each attempt of the request).
    std::chrono::milliseconds feed_deadline{60'000};
    // Refused when announced, and stopped when reached; no content encoding is ever decoded, so
    // these are the bytes that cross the network. This build's setting unless a test sets less.
    std::uint64_t archive_bytes = compiled_update_settings().archive_limit_bytes;
    std::uint64_t min_speed = 1024;
    std::chrono::seconds min_speed_time{30};
};

// What the updater needs of the app.
struct UpdateConfig {
    std::string feed_url;
    // The base64 text of the minisign public-key file; empty: this build installs no update.
    std::string public_key;
    // The running app's semantic version.
    std::string current_version;
    // The folder of versions and the `current` link (update/install_root.hpp).
    std::filesystem::path install_root;
    ProxySetting proxy = {};
    UpdateLimits limits = {};
};

// This build's configuration: the compiled feed and key (update_settings_from_environment),
// `current_version`, the default install root and the environment's proxy.
// CoreError::NoHomeDir without a HOME.
Result<UpdateConfig> build_update_config(std::string current_version);

// A newer release that the feed offers for this platform.
struct Update {
    std::string version;               // its semantic version, as the feed writes it
    std::optional<std::string> notes;  // its release notes, when the feed has any
    std::string url;                   // its archive
    std::string signature;             // the text of the archive's minisign signature file
};

// The updater's text when the feed is missing or unreadable, or lists nothing for this platform.
inline constexpr std::string_view k_release_json_error =
    "Could not fetch a valid release JSON from the remote";
// The refusal of a build without a public key.
inline constexpr std::string_view k_updates_not_configured =
    "updates are not configured for this build";

class Updater {
public:
    // After every piece of the download: its length and the announced total, if any.
    using ChunkCallback =
        std::function<void(std::size_t length, std::optional<std::uint64_t> total)>;
    // Once, when the download is complete and before it is verified and installed.
    using FinishedCallback = std::function<void()>;

    // An updater for `config`. CoreError::Config when the feed address breaks the address rules
    // (https, or http to a loopback host), the current version is no semantic version, or the
    // public key is not a minisign public-key file. An empty key is allowed: `check` works and
    // `download_and_install` refuses with k_updates_not_configured.
    static Result<Updater> make(UpdateConfig config);

    // Asks the feed. Nothing when its version is not newer than the running one (build metadata
    // aside); else the update. A feed answered with an error status, undecodable, or without an
    // entry for this platform is CoreError::Config with a text starting with
    // k_release_json_error; network failures (a feed over its size or past its deadline among
    // them) keep the core's kinds and texts.
    Result<std::optional<Update>> check() const;

    // Downloads `update` into the install root, calling `on_chunk` per piece and `on_finished`
    // once the download is complete, then verifies its signature and trusted comment, unpacks it
    // (refused whole when an entry is absolute or climbs with "..") and makes it the current
    // version. Refused before anything is downloaded or changed: a build without a key, a version
    // that is not newer than the running one, another install in progress, an install root that
    // is not writable. What killed attempts left in the root is
    // removed first. Any failure leaves `current` as it was and removes what the attempt made,
    // the install root itself when the attempt created it; its text names the update's version
    // or archive address. Once the program is asked to end (interrupt_requested; a signal held
    // back while the root is locked counts), an attempt that has not yet made the version current
    // stops within moments and fails with interrupted_error(). A build without a key, and an
    // offered version that is no semantic version, are CoreError::Config; the other refusals and
    // failures CoreError::UpdateFailed, or the core's kind where its text says enough. The
    // callbacks run on the calling thread and must not throw (an exception is passed on after the
    // attempt has been undone).
    Result<void> download_and_install(const Update& update, const ChunkCallback& on_chunk,
                                      const FinishedCallback& on_finished) const;

    // Replaces this process with <install root>/current/zavlin-gui. Returns only on failure,
    // with the reason (CoreError::UpdateFailed), or at once with interrupted_error() once the
    // program was asked to end: an update already made current then runs at the next start.
    Result<void> restart() const;

private:
    struct State;
    explicit Updater(std::shared_ptr<const State> state) : m_state(std::move(state)) {}

    std::shared_ptr<const State> m_state;
};

}  // namespace zavlin
