#include "workflow/core_context.hpp"

#include <cstdlib>

#include "model/home.hpp"

namespace zavlin {

Result<CoreContext> open_core_context() {
    auto home = resolve_home();
    if (!home) return std::move(home).error();
    // config.json is read before $HOME is checked, so a broken file is reported first.
    auto config = load_config(*home);
    if (!config) return std::move(config).error();
    const char* user_home = std::getenv("HOME");
    if (user_home == nullptr || *user_home == '\0') return CoreError::NoHomeDir{};
    return CoreContext{std::move(*home), user_home, std::move(*config), HttpAgent{},
                       service_endpoints_from_environment()};
}

Result<void> store_default(CoreContext& context, RuntimeKind kind, const Version& version) {
    auto config = update_config(context.home, [&](Config& stored) -> Result<SaveChoice> {
        stored.defaults[kind] = version_to_string(version);
        return SaveChoice::save;
    });
    if (!config) return std::move(config).error();
    context.config = std::move(*config);
    return {};
}

}  // namespace zavlin
