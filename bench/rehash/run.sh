#!/usr/bin/env bash
# Times `zavlin rehash` as a whole command over homes of 100, 1,000 and 10,000 registered
# projects (each with an .nvmrc and a package.json naming pnpm, four installed versions), and
# prints each median with its time per project, so growth can be read off. The rehash_bench
# program times the rebuild alone, inside one process.
#
#   bench/rehash/run.sh [--runs N] [COUNT...]      (default counts: 100 1000 10000)
#
# ZAVLIN overrides the program timed (default: the optimised build in build-bench, made on demand;
# ZAVLIN_BENCH_BUILD_DIR moves that build). BASELINE names a second `zavlin` timed beside it.
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=30
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -*) echo "unknown argument: $1" >&2; exit 2 ;;
    *) counts+=("$1"); shift ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(100 1000 10000)
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

zavlin_under_test

work=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-rehash-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
echo "zavlin rehash, $runs runs each (hyperfine), median:"
for count in "${counts[@]}"; do
  home=$work/$count/zv
  user=$work/$count/user
  for version in 18.20.0 20.11.0 22.11.0; do
    mkdir -p "$home/runtimes/node/$version/bin"
    for command in node npm npx corepack; do
      printf '#!/bin/sh\n' >"$home/runtimes/node/$version/bin/$command"
    done
  done
  mkdir -p "$home/runtimes/pnpm/9.1.0/bin"
  printf '#!/bin/sh\n' >"$home/runtimes/pnpm/9.1.0/bin/pnpm"
  chmod -R +x "$home/runtimes"
  echo '{}' >"$home/config.json"

  # Projects in folders of a hundred, half on node 20, half on the newest LTS.
  {
    printf '{\n  "projects": ['
    for ((i = 0; i < count; i++)); do
      project=$user/code/group$((i / 100))/p$i
      mkdir -p "$project"
      if ((i % 2)); then echo 20 >"$project/.nvmrc"; else echo lts >"$project/.nvmrc"; fi
      printf '{"packageManager":"pnpm@9.1.0"}' >"$project/package.json"
      ((i == 0)) || printf ','
      printf '\n    {\n      "path": "%s",\n      "name": "p%d",\n      "node_modules_bytes": 0,\n      "pinned": false\n    }' "$project" "$i"
    done
    printf '\n  ]\n}'
  } >"$home/projects.json"

  export HOME=$user ZAVLIN_HOME=$home
  args=(-N --warmup 3 --runs "$runs" --export-csv "$work/times.csv")
  for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
    "$program" rehash >/dev/null
    label=zavlin
    [ "$program" = "$ZAVLIN" ] || label=baseline
    args+=(-n "$label" "$program rehash")
  done
  hyperfine "${args[@]}" >/dev/null 2>&1
  # Columns: command,mean,stddev,median,...; seconds.
  awk -F, -v n="$count" 'NR > 1 {
    printf "  %-9s %6d projects %9.2f ms %8.1f us per project\n", $1, n, $4 * 1000, $4 * 1e6 / n }' \
    "$work/times.csv"
done
