#pragma once
// An installed version as the security routines take it: its kind and its version.

#include "model/runtime_kind.hpp"
#include "model/semver.hpp"

namespace zavlin {

struct InstalledPair {
    RuntimeKind kind = RuntimeKind::node;
    Version version;

    friend bool operator==(const InstalledPair&, const InstalledPair&) = default;
};

}  // namespace zavlin
