/*
 * Builds the CLI binary's path as the file zavlin inside libexec_dir of the given home.
 */
#include "shimdb/cli_path.hpp"

#include "model/home.hpp"

namespace zavlin {

std::filesystem::path cli_binary_path(const std::filesystem::path& home) {
    return libexec_dir(home) / "zavlin";
}

}  // namespace zavlin
