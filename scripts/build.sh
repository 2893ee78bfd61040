#!/usr/bin/env bash
# Configures and builds zavlin into build/ (or $ZAVLIN_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAVLIN_BUILD_DIR:-$root/build}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S "$root" -B "$build" -G Ninja -DZAVLIN_WERROR=$werror "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
