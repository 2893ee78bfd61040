/*
 * Builds the CliError answering any command whose body isn't built yet.
 */
#include "main/not_available.hpp"

#include <fmt/format.h>

namespace zavlin {

CommandResult not_available(std::string_view name) {
    return CliError(fmt::format("`zv {}` is not available yet", name));
}

}  // namespace zavlin
