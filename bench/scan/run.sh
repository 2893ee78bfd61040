#!/usr/bin/env bash
# Times the project walk against `find ROOT -name package.json` on a generated tree of about
# 100,000 folders holding 1,000 projects (package.json files, no git), and prints the medians of
# several warm runs of each and their ratio.
#
#   bench/scan/run.sh [--runs N] [--keep] [--tree DIR]
#
# --tree reuses (or creates) the tree in DIR instead of a temporary folder; --keep leaves the
# temporary tree in place. WALK_CMD overrides the timed walk (default: the walk_bench program,
# built on demand), e.g. WALK_CMD="build/cli/zavlin scan" once the scan command exists.
set -euo pipefail

root_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZAVLIN_BENCH_BUILD_DIR:-$root_dir/build-bench}  # a Release build of its own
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

WALK_CMD_GIVEN=${WALK_CMD:-}
if [ -z "${WALK_CMD:-}" ]; then
  cmake -S "$root_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target walk_bench >/dev/null
  WALK_CMD="$build/bench/walk_bench"
fi

if [ -z "$tree" ]; then
  tree=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-scan-bench.XXXXXX")
fi
if [ "$keep" -eq 0 ]; then
  trap 'rm -rf "$tree"' EXIT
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

# One warm-up run each, so both read a warm cache.
read -r -a walk <<<"$WALK_CMD"
"${walk[@]}" "$tree" >&2
find "$tree" -name package.json >/dev/null

# The bench program alone can also time the bare walk (no marker checks, no package.json reads).
bare=()
[ -z "${WALK_CMD_GIVEN:-}" ] && bare=("${walk[@]}" --walk-only)

walk_times=()
find_times=()
bare_times=()
for _ in $(seq "$runs"); do
  walk_times+=("$(time_ms "${walk[@]}" "$tree")")
  find_times+=("$(time_ms find "$tree" -name package.json)")
  [ ${#bare[@]} -gt 0 ] && bare_times+=("$(time_ms "${bare[@]}" "$tree")")
done
walk_median=$(printf '%s\n' "${walk_times[@]}" | median)
find_median=$(printf '%s\n' "${find_times[@]}" | median)

echo "runs: $runs"
echo "walk ($WALK_CMD): ${walk_times[*]} ms -> median $walk_median ms"
echo "find -name package.json: ${find_times[*]} ms -> median $find_median ms"
awk -v w="$walk_median" -v f="$find_median" 'BEGIN { printf "ratio walk/find: %.2f\n", (f > 0 ? w / f : 0) }'
if [ ${#bare_times[@]} -gt 0 ]; then
  bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
  echo "bare walk (--walk-only): ${bare_times[*]} ms -> median $bare_median ms"
  awk -v w="$bare_median" -v f="$find_median" 'BEGIN { printf "ratio bare walk/find: %.2f\n", (f > 0 ? w / f : 0) }'
fi
