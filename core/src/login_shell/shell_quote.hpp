#pragma once
// Turning a text into one literal word of shell code, so that no character of it is expanded,
// substituted or run.

#include <string>
#include <string_view>

#include "login_shell/shell.hpp"

namespace zavlin {

// True when `text` means itself between double quotes in every supported shell: it holds none of
// " $ ` \ ! and no control character.
bool fits_double_quotes(std::string_view text);

// '...' with each quote written '\'' : one literal word for a POSIX shell (may span lines).
std::string posix_single_quoted(std::string_view text);

// `text` as a single word that `shell` reads back unchanged. bash and zsh: single quotes, a quote
// written '\'' (or $'...' with escapes when the text holds control characters). fish: single
// quotes with \' and \\, control characters as \xHH outside the quotes. Always one line.
std::string quote_word(Shell shell, std::string_view text);

}  // namespace zavlin
