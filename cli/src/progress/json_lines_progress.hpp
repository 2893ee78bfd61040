#pragma once
// Download progress as JSON lines on standard output, for `install --json`.

#include "install/install_progress.hpp"

namespace zavlin {

// Writes one line per call, unthrottled:
//   {"event":"start","label":<text>,"total":<integer or null>}
//   {"downloaded":<integer>,"event":"progress"}
//   {"event":"downloaded"}
class JsonLinesProgress final : public InstallProgress {
public:
    void start(std::string_view label, std::optional<std::uint64_t> total) override;
    void advance(std::uint64_t downloaded) override;
    void finish() override;
};

}  // namespace zavlin
