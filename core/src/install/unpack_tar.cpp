#include <sys/stat.h>

#include "install/unpack_formats.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin {
namespace {

constexpr std::size_t k_tar_copy_buffer_size = 32 * 1024;

Result<void> write_file(ArchiveReader& reader, StagingTree& tree, const ArchiveEntry& entry,
                        const PathComponents& at) {
    auto file = tree.create_file(at, entry.path, 0600);
    if (!file) return std::move(file).error();
    const std::filesystem::path target = tree.target_of(at);
    if (auto copied = copy_entry_data(reader, file->get(), target, k_tar_copy_buffer_size);
        !copied) {
        return copied;
    }
    // Only the nine permission bits: set-user-ID, set-group-ID and sticky bits are dropped.
    if (::fchmod(file->get(), static_cast<mode_t>(entry.permissions & 0777u)) != 0) {
        return io_error_at_errno(target);
    }
    if (entry.mtime_seconds) {
        const struct timespec times[2] = {
            {static_cast<time_t>(*entry.mtime_seconds), entry.mtime_nanoseconds},
            {static_cast<time_t>(*entry.mtime_seconds), entry.mtime_nanoseconds}};
        if (::futimens(file->get(), times) != 0) return io_error_at_errno(target);
    }
    if (file->reset() != 0) return io_error_at_errno(target);
    return {};
}

Result<void> write_entry(ArchiveReader& reader, StagingTree& tree,
                         const std::filesystem::path& archive, const ArchiveEntry& entry,
                         const PathComponents& at, std::size_t strip_components) {
    switch (entry.type) {
        case ArchiveEntry::Type::Folder:
            return tree.make_folder(at, entry.path);
        case ArchiveEntry::Type::File:
            return write_file(reader, tree, entry, at);
        case ArchiveEntry::Type::Symlink:
            // A link that leads out of the destination would let later steps of the install
            // write or read outside it; release archives have no such links.
            if (!is_contained_link_target(at, entry.link))
                return unsafe_entry_error(archive, entry.path);
            return tree.make_symlink(at, entry.path, entry.link);
        case ArchiveEntry::Type::HardLink: {
            // The recorded source is an archive path like any other: stripped and kept inside.
            const auto source = strip_entry_components(entry.link, strip_components);
            if (!source) return unsafe_entry_error(archive, entry.path);
            return tree.make_hard_link(at, entry.path, *source);
        }
        case ArchiveEntry::Type::Other:
            break;  // devices, FIFOs and sockets are never created
    }
    return {};
}

}  // namespace

Result<void> unpack_tar_gz(ArchiveReader& reader, StagingTree& tree,
                           const std::filesystem::path& archive, std::size_t strip_components) {
    for (;;) {
        if (interrupt_requested()) return interrupted_error();
        auto next = reader.next();
        if (!next) return std::move(next).error();
        if (!*next) return {};
        const ArchiveEntry& entry = **next;
        // Absent for the top folder itself and for absolute or ".." paths: skipped silently.
        const auto at = strip_entry_components(entry.path, strip_components);
        if (!at) continue;
        if (auto written = write_entry(reader, tree, archive, entry, *at, strip_components);
            !written) {
            return written;
        }
    }
}

}  // namespace zavlin
