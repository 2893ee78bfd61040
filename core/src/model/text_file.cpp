/*
 * Reads a whole file up to a byte limit and accepts it only as valid UTF-8. A read failure or bad
 * text becomes an I/O error naming the path.
 */
#include "model/text_file.hpp"

#include "util/utf8.hpp"

namespace zavlin {

Result<std::optional<std::string>> read_text_file_if_exists(const std::filesystem::path& path,
                                                            std::size_t max_bytes) {
    auto bytes = read_file_if_exists(path, {.max_bytes = max_bytes});
    if (!bytes) return io_error_at(path, std::move(bytes).error());
    return require_utf8(path, std::move(*bytes));
}

Result<std::optional<std::string>> require_utf8(const std::filesystem::path& path,
                                                std::optional<std::string> bytes) {
    // An absent file (nothing) passes through unchanged; only content that exists is checked.
    if (bytes && !is_valid_utf8(*bytes)) {
        return io_error_at(path, IoError{std::make_error_code(std::errc::illegal_byte_sequence),
                                         "stream did not contain valid UTF-8"});
    }
    return bytes;
}

}  // namespace zavlin
