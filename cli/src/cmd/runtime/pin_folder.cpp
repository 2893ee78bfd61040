/*
 * Resolves the folder a command acts on and formats where a declaration came from. The folder is
 * the given dir or else the working directory, passed through real_path; each failure becomes a
 * CliError carrying the system's message under a context line.
 */
#include "cmd/runtime/pin_folder.hpp"

#include <fmt/format.h>

#include "util/path_text.hpp"
#include "util/real_path.hpp"

namespace zavlin {
namespace fs = std::filesystem;

Expected<fs::path, CliError> pin_target_folder(const std::optional<fs::path>& dir) {
    fs::path folder;
    if (dir) {
        folder = *dir;
    } else {
        std::error_code ec;
        folder = fs::current_path(ec);
        if (ec) return CliError(IoError{ec, {}}.message()).context("could not read the current directory");
    }
    auto real = real_path(folder);
    if (!real)
        return CliError(real.error().message()).context(fmt::format("no such directory: {}", path_to_text(folder)));
    return std::move(*real);
}

std::string declaration_origin(const Declaration& declaration) {
    const std::string_view label = source_kind_label(declaration.source_kind);
    // Without a source file the origin is named after config.json rather than a path.
    if (declaration.source) return fmt::format("{} ({})", path_to_text(*declaration.source), label);
    return fmt::format("{} (config.json)", label);
}

}  // namespace zavlin
