#pragma once
// The root certificates the HTTP agent trusts, compiled in from a PEM bundle at build time.

#include <span>

namespace zavlin {

// The PEM text of every built-in root certificate; static storage, never freed.
std::span<const unsigned char> builtin_ca_bundle();

}  // namespace zavlin
