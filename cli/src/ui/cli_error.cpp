#include "ui/cli_error.hpp"

#include <fmt/format.h>

#include "ui/paint.hpp"
#include "util/utf8.hpp"

namespace zavlin {

CliError::CliError(std::string message) : m_chain{std::move(message)} {}

namespace {

// The messages that quote what the user typed (a spec, a runtime's name, a requested version) are
// one line: a line break in them is the typed text's, escaped so that the text cannot begin a
// line of its own. Other messages may span lines.
LineBreaks line_breaks_of(const CoreError& error) {
    const bool quotes_typed_text = error.is<CoreError::InvalidSpec>() ||
                                   error.is<CoreError::UnknownRuntime>() ||
                                   error.is<CoreError::NoMatchingRelease>();
    return quotes_typed_text ? LineBreaks::escape : LineBreaks::keep;
}

}  // namespace

// A core error's texts name paths and quote what was read, so they are escaped for the terminal.
CliError::CliError(const CoreError& error)
    : m_chain{terminal_escaped(error.message(), line_breaks_of(error))} {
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
