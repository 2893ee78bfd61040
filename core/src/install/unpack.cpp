#include "install/unpack.hpp"

#include "install/contained_links.hpp"
#include "install/unpack_formats.hpp"
#include "util/path_text.hpp"

namespace zavlin {

Result<void> unpack_archive(const std::filesystem::path& archive,
                            const std::filesystem::path& destination, ArchiveFormat format,
                            std::size_t strip_components) {
    if (format == ArchiveFormat::TarXz) {
        return archive_error(archive,
                             "xz archives are not supported; no macOS runtime we manage ships one");
    }
    const auto reader_format =
        format == ArchiveFormat::Zip ? ArchiveReader::Format::Zip : ArchiveReader::Format::TarGz;
    auto reader = ArchiveReader::open(archive, reader_format);
    if (!reader) return std::move(reader).error();
    auto tree = StagingTree::open(destination, archive);
    if (!tree) return std::move(tree).error();
    auto unpacked = format == ArchiveFormat::Zip
                        ? unpack_zip(*reader, *tree, archive, strip_components)
                        : unpack_tar_gz(*reader, *tree, archive, strip_components);
    if (!unpacked) return unpacked;

    // Each link was judged where the archive put it; a hard link may have given one a second
    // place, deeper or shallower, so every link is judged again where it finally stands.
    auto escaping = find_escaping_link(destination);
    if (!escaping) return std::move(escaping).error();
    if (*escaping) return unsafe_entry_error(archive, path_to_text(**escaping));
    return {};
}

}  // namespace zavlin
