#!/usr/bin/env bash
# Times `zv scan` against `find ROOT -name package.json` on a generated tree of about 100,000
# folders holding 1,000 projects (package.json files, no git), and prints the medians of several
# warm runs of each and their ratio. The scan runs with a home of its own (HOME and ZAVLIN_HOME in
# a temporary folder), so it records the projects and rebuilds shim.db there, as a user's scan
# does. The walk alone (walk_bench: the scan's walk and per-folder checks, without inspection,
# registry or rehash) and the bare walker are timed too.
#
#   bench/scan/run.sh [--runs N] [--keep] [--tree DIR]
#
# --tree reuses (or creates) the tree in DIR instead of a temporary folder; --keep leaves the
# temporary tree in place. WALK_CMD overrides the timed command (default: the optimised build's
# `zavlin scan --json`); it is run with the tree as its last argument.
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=7
keep=0
tree=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --tree) tree=$2; keep=1; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

release_build zavlin walk_bench
WALK_CMD=${WALK_CMD:-"$build/bin/zavlin scan --json"}
walk_bench="$build/bench/walk_bench"

# The scan's own home, so that no real registry is touched.
scan_home=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-scan-home.XXXXXX")
cleanup() {
  rm -rf "$scan_home"
  if [ "$keep" -eq 0 ]; then rm -rf "$tree"; fi
}
trap cleanup EXIT
export HOME="$scan_home" ZAVLIN_HOME="$scan_home/.zavlin"

if [ -z "$tree" ]; then
  tree=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-scan-bench.XXXXXX")
fi

# 20 organisations x 50 repositories = 1,000 projects; each project holds 100 folders
# (src/{a..g}/{1..7}, test/{a..f}/{1..6}) and a file in each leaf folder.
if [ ! -e "$tree/.generated" ]; then
  echo "generating the tree in $tree ..." >&2
  for org in $(seq -w 0 19); do
    for repo in $(seq -w 0 49); do
      p="$tree/org-$org/repo-$repo"
      printf '%s\0' "$p"/src/{a,b,c,d,e,f,g}/{1,2,3,4,5,6,7} "$p"/test/{a,b,c,d,e,f}/{1,2,3,4,5,6}
    done
  done | xargs -0 mkdir -p
  for org in $(seq -w 0 19); do
    for repo in $(seq -w 0 49); do
      p="$tree/org-$org/repo-$repo"
      printf '{"name": "repo-%s-%s", "version": "1.0.0"}\n' "$org" "$repo" >"$p/package.json"
      printf '%s\0' "$p"/src/{a,b,c,d,e,f,g}/{1,2,3,4,5,6,7}/index.js "$p"/test/{a,b,c,d,e,f}/{1,2,3,4,5,6}/spec.js
    done
  done | xargs -0 touch
  touch "$tree/.generated"
fi
echo "folders: $(find "$tree" -type d | wc -l), projects: $(find "$tree" -name package.json | wc -l)" >&2

# Milliseconds of wall-clock time for one run of the command.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One warm-up run each, so all read a warm cache.
read -r -a walk <<<"$WALK_CMD"
"${walk[@]}" "$tree" >/dev/null
find "$tree" -name package.json >/dev/null
echo "walk_bench: $("$walk_bench" "$tree")" >&2
echo "registered after the scan: $(grep -c '"path"' "$ZAVLIN_HOME/projects.json" || true) paths" >&2

scan_times=()
find_times=()
probe_times=()
bare_times=()
for _ in $(seq "$runs"); do
  scan_times+=("$(time_ms "${walk[@]}" "$tree")")
  find_times+=("$(time_ms find "$tree" -name package.json)")
  probe_times+=("$(time_ms "$walk_bench" "$tree")")
  bare_times+=("$(time_ms "$walk_bench" --walk-only "$tree")")
done
scan_median=$(printf '%s\n' "${scan_times[@]}" | median)
find_median=$(printf '%s\n' "${find_times[@]}" | median)
probe_median=$(printf '%s\n' "${probe_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "runs: $runs"
echo "scan ($WALK_CMD): ${scan_times[*]} ms -> median $scan_median ms"
echo "find -name package.json: ${find_times[*]} ms -> median $find_median ms"
echo "ratio scan/find: $(ratio "$scan_median" "$find_median")"
echo "walk with project checks (walk_bench): ${probe_times[*]} ms -> median $probe_median ms, ratio to find $(ratio "$probe_median" "$find_median")"
echo "bare walk (walk_bench --walk-only): ${bare_times[*]} ms -> median $bare_median ms, ratio to find $(ratio "$bare_median" "$find_median")"
