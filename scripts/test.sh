#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Tests are always configured in, whatever an earlier run.sh left in the build folder.
"$root/scripts/build.sh" -DZAVLIN_TESTS=ON
cd "${ZAVLIN_BUILD_DIR:-$root/build}"
ctest --no-tests=error --output-on-failure --parallel "$(nproc)" --timeout 300
