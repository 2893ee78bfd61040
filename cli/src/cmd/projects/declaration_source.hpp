#pragma once
// The JSON form of where a declaration came from, as `current --json` writes it.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model/dir_resolution.hpp"
#include "ui/cli_error.hpp"
#include "util/expected.hpp"

namespace zavlin {

struct DeclarationSource {
    SourceKind kind = SourceKind::global_default;
    std::optional<std::filesystem::path> file;  // none for the global default
    std::string raw;                            // the declared text exactly as read
};

DeclarationSource declaration_source(const Declaration& declaration);

// A path as a JSON string; fails with "path contains invalid UTF-8 characters" when its bytes
// are not UTF-8.
Expected<nlohmann::ordered_json, CliError> path_json(const std::filesystem::path& path);

// {"kind": serialized source kind, "file": path or null, "raw": text}; fails as `path_json`.
Expected<nlohmann::ordered_json, CliError> declaration_source_json(const DeclarationSource& source);

}  // namespace zavlin
