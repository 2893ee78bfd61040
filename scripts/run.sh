#!/usr/bin/env bash
# Installs what is missing, builds, and runs zavlin with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" -DZAVLIN_TESTS=OFF >&2
exec "${ZAVLIN_BUILD_DIR:-$root/build}/bin/zavlin" "$@"
