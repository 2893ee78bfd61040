#pragma once
// A progress sink that writes down every call, for tests of the install pipeline.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/install_progress.hpp"

namespace zavlin::test_support {

// Calls read "start {label} {total or -}", "advance {bytes}", "finish".
class RecordingProgress final : public InstallProgress {
public:
    void start(std::string_view label, std::optional<std::uint64_t> total) override {
        calls.push_back("start " + std::string(label) + " " +
                        (total ? std::to_string(*total) : std::string("-")));
    }
    void advance(std::uint64_t downloaded) override {
        calls.push_back("advance " + std::to_string(downloaded));
        taken->store(downloaded);
    }
    void finish() override { calls.push_back("finish"); }

    std::vector<std::string> calls;
    // The last count advanced to, for a server on another thread to pace itself by.
    std::shared_ptr<std::atomic<std::uint64_t>> taken =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace zavlin::test_support
