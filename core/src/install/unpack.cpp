#include "install/unpack.hpp"

#include "install/unpack_formats.hpp"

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
    if (format == ArchiveFormat::Zip) return unpack_zip(*reader, *tree, archive, strip_components);
    return unpack_tar_gz(*reader, *tree, archive, strip_components);
}

}  // namespace zavlin
