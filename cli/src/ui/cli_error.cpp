#include "ui/cli_error.hpp"

#include <fmt/format.h>

#include "ui/paint.hpp"

namespace zavlin {

CliError::CliError(std::string message) : m_chain{std::move(message)} {}

CliError::CliError(const CoreError& error) : m_chain{error.message()} {
    for (auto& cause : error.causes()) m_chain.push_back(std::move(cause));
}

CliError CliError::context(std::string outer) && {
    m_chain.insert(m_chain.begin(), std::move(outer));
    return std::move(*this);
}

std::string render_error(const CliError& error) {
    std::string out = fmt::format("{} {}\n", red("error:"), error.message());
    for (std::size_t i = 1; i < error.chain().size(); ++i) {
        out += fmt::format("  caused by: {}\n", error.chain()[i]);
    }
    return out;
}

}  // namespace zavlin
