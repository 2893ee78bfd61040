/*
 * An update archive is scanned entry by entry before anything is unpacked. The scan stops at the
 * first absolute or ".." entry name, at a reader error, or when an interrupt is requested.
 */
#include "update/archive_paths.hpp"

#include <ranges>
#include <string_view>

#include "install/archive_reader.hpp"
#include "install/entry_path.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin {
namespace {

// "/etc/x" is unsafe, and so is "a/../b", because one '/'-separated part is exactly "..". "a..b"
// and "a//b" are accepted.
bool is_unsafe_path(std::string_view path) {
    if (path.starts_with('/')) return true;
    for (const auto part : std::views::split(path, '/')) {
        if (std::string_view(part.begin(), part.end()) == "..") return true;
    }
    return false;
}

}  // namespace

Result<void> check_archive_paths(const std::filesystem::path& archive) {
    auto reader = ArchiveReader::open(archive, ArchiveReader::Format::TarGz);
    if (!reader) return std::move(reader).error();
    for (;;) {
        // The interrupt is checked before each entry, so a long archive can be left mid-scan.
        if (interrupt_requested()) return interrupted_error();
        auto next = reader->next();
        if (!next) return std::move(next).error();
        // An empty entry means the archive has ended with every name accepted.
        if (!*next) return {};
        if (is_unsafe_path((*next)->path)) return unsafe_entry_error(archive, (*next)->path);
    }
}

}  // namespace zavlin
