/*
 * Both bodies work through the updater the host makes: check_update_body reports whether a newer
 * version exists, and install_update_body checks again, downloads and installs the update, then
 * asks the host to restart. Download progress goes out as k_update_progress_event events built by
 * two noexcept helpers, which drop any event that throws instead of letting it into the updater's
 * callbacks. A failed check whose text mentions "release JSON" is reworded to say that no update
 * feed is published yet, with the original text kept.
 */
#include "commands/bodies/update_commands.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace zavlin::gui {
namespace {

// The events of a download are only shown: one that cannot be built or sent is dropped, since
// nothing may be thrown into the updater.
void emit_chunk(CommandHost& host, std::uint64_t downloaded,
                std::optional<std::uint64_t> total) noexcept {
    try {
        // total starts as null so the payload always has both keys; it stays null when the
        // download's size is unknown.
        nlohmann::json payload = {{"downloaded", downloaded}, {"total", nullptr}};
        if (total) payload["total"] = *total;
        host.emit(k_update_progress_event, payload);
    } catch (...) {
    }
}

void emit_installing(CommandHost& host) noexcept {
    try {
        host.emit(k_update_progress_event, {{"label", "Installing the update"}});
    } catch (...) {
    }
}

}  // namespace

CommandOutcome check_update_body(const CommandCall& call) {
    const std::string current = call.host.app_version();
    auto updater = command_step(call.host.make_updater());
    if (!updater) return std::move(updater).error();
    auto update = updater->check();
    if (!update) {
        const std::string text = error_string(update.error());
        // Only errors mentioning "release JSON" are reworded; every other error text passes
        // through unchanged.
        if (text.find("release JSON") == std::string::npos) return CommandError(text);
        return CommandError(fmt::format(
            "no update feed is published yet, so there is nothing to check against. The app is "
            "working; the download host has no updates.json. ({})",
            text));
    }
    // Every key is always present, with null version and notes when there is no update.
    nlohmann::ordered_json info = {
        {"available", false}, {"version", nullptr}, {"notes", nullptr}, {"current", current}};
    // The check succeeds with an empty value when there is no newer version, so only a filled
    // value marks an update.
    if (*update) {
        info["available"] = true;
        info["version"] = (*update)->version;
        if ((*update)->notes) info["notes"] = *(*update)->notes;
    }
    return info;
}

CommandOutcome install_update_body(const CommandCall& call) {
    auto updater = command_step(call.host.make_updater());
    if (!updater) return std::move(updater).error();
    // The update is checked again here rather than taken from an earlier check_update call.
    auto update = command_step(updater->check());
    if (!update) return std::move(update).error();
    if (!*update) return CommandError("there is no update to install");

    // downloaded sums the chunk lengths: chunks of 100 and 250 bytes give events with 100 and then
    // 350; both callbacks capture by reference and are used only during download_and_install.
    std::uint64_t downloaded = 0;
    const auto on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
        downloaded += length;
        emit_chunk(call.host, downloaded, total);
    };
    const auto on_finished = [&] { emit_installing(call.host); };
    ZV_TRY(command_step(updater->download_and_install(**update, on_chunk, on_finished)));
    // In the app a successful restart never comes back.
    ZV_TRY(command_step(call.host.restart(*updater)));
    // Null is answered only when the restart returns.
    return nullptr;
}

}  // namespace zavlin::gui
