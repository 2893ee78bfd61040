#pragma once
// The launcher's whole run: answer the command from shim.db and exec it, or hand it over.

namespace zavlin::shim {

// Never returns: the process is replaced, or it exits with 127 after a message.
[[noreturn]] void run_shim(int argc, char** argv);

}  // namespace zavlin::shim
