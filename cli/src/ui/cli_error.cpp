#include "ui/cli_error.hpp"

#include <fmt/format.h>

#include "ui/paint.hpp"
#include "util/utf8.hpp"

namespace zavlin {

CliError::CliError(std::string message) : m_chain{std::move(message)} {}

// A core error's texts name paths and quote what was read, so they are escaped for the terminal;
// the messages may span lines.
CliError::CliError(const CoreError& error)
    : m_chain{terminal_escaped(error.message(), LineBreaks::keep)} {
    for (const auto& cause : error.causes())
        m_chain.push_back(terminal_escaped(cause, LineBreaks::keep));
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
