/*
 * Copies the current archive entry's data into an open file. copy_entry_data fills one buffer of
 * buffer_size bytes from ArchiveReader::read and passes each piece to write_whole, which turns a
 * write_all error into an I/O error naming target.
 */
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "install/unpack_formats.hpp"
#include "util/interrupt_scope.hpp"
#include "util/write_all.hpp"

namespace zavlin {

Result<void> write_whole(int file, std::string_view bytes, const std::filesystem::path& target) {
    if (const int error = write_all(file, bytes); error != 0) {
        return io_error_at(target, IoError::from_errno(error));
    }
    return {};
}

Result<void> copy_entry_data(ArchiveReader& reader, int file, const std::filesystem::path& target,
                             std::size_t buffer_size) {
    std::vector<char> buffer(buffer_size);
    for (;;) {
        // A large entry can take a while: a signal that asks the program to end stops it.
        if (interrupt_requested()) return interrupted_error();
        auto n = reader.read(buffer);
        if (!n) return std::move(n).error();
        // A read of 0 marks the entry's end; an empty entry writes nothing.
        if (*n == 0) return {};
        if (auto written = write_whole(file, std::string_view(buffer.data(), *n), target);
            !written) {
            return written;
        }
    }
}

}  // namespace zavlin
