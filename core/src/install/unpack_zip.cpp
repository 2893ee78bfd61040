#include <sys/stat.h>

#include "install/unpack_formats.hpp"
#include "util/interrupt_scope.hpp"

namespace zavlin {
namespace {

constexpr std::size_t k_zip_copy_buffer_size = 8 * 1024;

bool names_folder(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

Result<void> write_file(ArchiveReader& reader, StagingTree& tree, const ArchiveEntry& entry,
                        const PathComponents& at) {
    auto file = tree.create_file(at, entry.path, 0666);
    if (!file) return std::move(file).error();
    const std::filesystem::path target = tree.target_of(at);
    // A link stored in a zip becomes a plain file holding its target text: links are never
    // created from zip entries.
    auto copied = entry.type == ArchiveEntry::Type::Symlink
                      ? write_whole(file->get(), entry.link, target)
                      : copy_entry_data(reader, file->get(), target, k_zip_copy_buffer_size);
    if (!copied) return copied;
    // The reader gives 0775/0664 (less write bits when read-only) for DOS entries and 0664 where
    // nothing is recorded; a zero mode keeps the creation mode. Only the nine permission bits
    // are applied, as for tar entries.
    if (entry.permissions != 0 &&
        ::fchmod(file->get(), static_cast<mode_t>(entry.permissions & 0777u)) != 0) {
        return io_error_at_errno(target);
    }
    if (file->reset() != 0) return io_error_at_errno(target);
    return {};
}

}  // namespace

Result<void> unpack_zip(ArchiveReader& reader, StagingTree& tree,
                        const std::filesystem::path& archive, std::size_t strip_components) {
    for (;;) {
        if (interrupt_requested()) return interrupted_error();
        auto next = reader.next();
        if (!next) return std::move(next).error();
        if (!*next) return {};
        const ArchiveEntry& entry = **next;
        if (!is_enclosed_name(entry.path)) return unsafe_entry_error(archive, entry.path);
        // Absent for the top folder itself and for enclosed names that still hold "..".
        const auto at = strip_entry_components(entry.path, strip_components);
        if (!at) continue;
        auto written = names_folder(entry.path) ? tree.make_folder(*at, entry.path)
                                                : write_file(reader, tree, entry, *at);
        if (!written) return written;
    }
}

}  // namespace zavlin
