#pragma once
// `zavlin setup --dry-run`: what setup would do, changing nothing.

#include <string>

#include "ui/cli_error.hpp"
#include "view/setup_preview.hpp"

namespace zavlin {

// Prints the preview of the context's home for the shell of $SHELL, as JSON when `json`. Exit 0.
CommandResult run_setup_dry_run(bool json);

// The preview as text for people.
std::string render_setup_preview(const SetupPreview& preview);

}  // namespace zavlin
