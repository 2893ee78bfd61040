#!/usr/bin/env bash
# Times the start of `zavlin` for the commands a `node` call can reach (`--version`, `which node`
# and `__exec node`, the launcher's slow path, of a trivial target) against `git --version`, and
# prints each one's median, its ratio to git, and the shared libraries it loaded.
#
#   bench/startup/run.sh [--runs N]
#
# ZAVLIN overrides the program timed (default: a Release build in build-bench, made on demand;
# ZAVLIN_BENCH_BUILD_DIR moves that build). BASELINE names a second `zavlin` to time beside it
# (another build, for a before/after in one run). Needs hyperfine; strace for the library counts.
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=200
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

zavlin_under_test

work=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A home with one node version whose `node` is `true`: the target costs next to nothing, so the
# time measured is zavlin's own. node is the global default, and the project pins it too.
home=$work/zv
user=$work/user
project=$user/project
bin=$home/runtimes/node/20.11.0/bin
mkdir -p "$bin" "$project"
cp "$(type -P true)" "$bin/node"
printf '{\n  "defaults": {\n    "node": "20.11.0"\n  }\n}' >"$home/config.json"
echo 20 >"$project/.nvmrc"
export HOME=$user ZAVLIN_HOME=$home
cd "$project"

# Every command must succeed here, or its time means nothing.
for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
  "$program" --version >/dev/null
  [ "$("$program" which node 2>/dev/null)" = "$bin/node" ] || { echo "$program which node failed" >&2; exit 1; }
  "$program" __exec node -- || { echo "$program __exec node failed" >&2; exit 1; }
done

args=(-N --warmup 20 --runs "$runs" --export-csv "$work/times.csv" -n "git --version" "git --version")
for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
  label=zavlin
  [ "$program" = "$ZAVLIN" ] || label=baseline
  args+=(-n "$label --version" "$program --version")
  args+=(-n "$label which node" "$program which node")
  args+=(-n "$label __exec node" "$program __exec node --")
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
hyperfine "${args[@]}" >/dev/null 2>&1

# Columns: command,mean,stddev,median,...; seconds. The first row is git.
echo "start-up, $runs runs each (hyperfine), median and ratio to git --version:"
awk -F, 'NR == 2 { git = $4 }
  NR > 1 { printf "  %-22s %8.3f ms  %5.2fx\n", $1, $4 * 1000, $4 / git }' "$work/times.csv"

if command -v strace >/dev/null; then
  # Shared libraries opened by each program for `--version`.
  for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
    count=$(strace -f -e trace=openat "$program" --version 2>&1 >/dev/null | grep -c '\.so[.0-9]*", .*= [0-9]')
    echo "shared libraries opened by $program --version: $count"
  done
fi
