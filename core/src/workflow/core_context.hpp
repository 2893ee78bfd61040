#pragma once
// CoreContext: what every core operation receives, opened once per command.

#include <filesystem>
#include <string_view>

#include "error/core_error.hpp"
#include "http/agent.hpp"
#include "http/endpoints.hpp"
#include "model/config.hpp"
#include "model/platform.hpp"
#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

struct CoreContext {
    std::filesystem::path home;       // the zavlin home folder
    std::filesystem::path user_home;  // $HOME: where the upward search of version files stops
    Config config;                    // config.json as loaded
    HttpAgent agent;                  // shared by every request of the command
    ServiceEndpoints endpoints;       // base addresses of the outside services
    Arch arch = k_build_arch;         // selects release archives
    std::string_view platform = k_build_platform;
};

// Resolves the home, reads config.json (never rewriting it), requires $HOME, builds the agent.
// The first failure is returned: NoHomeDir, or config.json's Io/Json error.
Result<CoreContext> open_core_context();

// Makes `version` the global default of `kind`: its text is stored in config.json under the file's
// lock (the other defaults as they stand there now) and the context takes the saved configuration.
Result<void> store_default(CoreContext& context, RuntimeKind kind, const Version& version);

}  // namespace zavlin
