#pragma once
// How the install pipeline reports the download of an archive to the front end that started it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zavlin {

// Implemented by the front ends (a bar on standard error, JSON lines, desktop events). The
// pipeline borrows the sink for one install and calls it on its own thread, in this order:
// `start` once after the response headers arrived, `advance` after every piece written to
// disk, `finish` once when the body ended, before the checksum is compared. A download that
// breaks off ends after its last `advance`, without `finish`. Sinks never fail an install.
class InstallProgress {
public:
    virtual ~InstallProgress() = default;

    // The archive's file name, and its length when the server sent one.
    virtual void start(std::string_view label, std::optional<std::uint64_t> total) = 0;
    // The number of bytes downloaded so far; grows with every call.
    virtual void advance(std::uint64_t downloaded) = 0;
    // The whole body has arrived.
    virtual void finish() = 0;
};

}  // namespace zavlin
