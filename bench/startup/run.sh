#!/usr/bin/env bash
# Times the start of `zavlin` for the commands a `node` call can reach (`--version`, `which node`
# and `__exec node`, the launcher's slow path, of a trivial target, in a project and in a folder
# no project holds) against `git --version`, and prints each one's median, its ratio to git, and
# the shared libraries it loaded; then how often `__exec` in the folder no project holds replaced
# shim.db (a cache that would say the same is left alone).
#
#   bench/startup/run.sh [--runs N] [--rounds R]
#
# The commands are timed in R rounds of N runs each (hyperfine), in a rotated order each round:
# on a shared host whose speed drifts over seconds, short rounds side by side compare what one
# long block per command would not. A command's figure is the median of its round medians, its
# ratio the median of its per-round ratios to git.
#
# ZAVLIN overrides the program timed (default: the optimised build in build-bench, made on demand;
# ZAVLIN_BENCH_BUILD_DIR moves that build). BASELINE names a second `zavlin` to time beside it
# (another build, for a before/after in one run). Needs hyperfine; strace for the library counts.
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=30
rounds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

zavlin_under_test

work=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A home with one node version whose `node` is `true`: the target costs next to nothing, so the
# time measured is zavlin's own. node is the global default, and the project pins it too. The
# loose folder holds no version file and lies in no project.
home=$work/zv
user=$work/user
project=$user/project
loose=$user/loose
bin=$home/runtimes/node/20.11.0/bin
mkdir -p "$bin" "$project" "$loose"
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

labels=("git --version")
commands=("git --version")
for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
  label=zavlin
  [ "$program" = "$ZAVLIN" ] || label=baseline
  labels+=("$label --version" "$label which node" "$label __exec node" "$label __exec (no project)")
  commands+=("$program --version" "$program which node" "$program __exec node --"
    "env -C $loose $program __exec node --")
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# One line per command and round: round, label, median in seconds.
: >"$work/medians"
count=${#labels[@]}
for ((round = 0; round < rounds; round++)); do
  args=(-N --warmup 5 --runs "$runs" --export-csv "$work/round.csv")
  for ((i = 0; i < count; i++)); do
    j=$(((i + round) % count))
    args+=(-n "${labels[j]}" "${commands[j]}")
  done
  hyperfine "${args[@]}" >/dev/null 2>&1
  # Columns: command,mean,stddev,median,...
  awk -F, -v round="$round" 'NR > 1 { print round "," $1 "," $4 }' "$work/round.csv" >>"$work/medians"
done

echo "start-up, $rounds rounds of $runs runs each (hyperfine): median, and ratio to git --version:"
awk -F, -v labels="$(printf '%s\n' "${labels[@]}")" '
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { time[$1, $2] = $3; rounds[$1] = 1 }
  END {
    count = split(labels, names, "\n")
    for (i = 1; i <= count; i++) {
      n = 0
      for (r in rounds) { n++; times[n] = time[r, names[i]]; ratios[n] = time[r, names[i]] / time[r, names[1]] }
      printf "  %-29s %8.3f ms  %5.2fx\n", names[i], median(times, n) * 1000, median(ratios, n)
    }
  }' "$work/medians"

# How many of ten `__exec` calls in the loose folder replace shim.db: each call's file is held by a
# second link meanwhile, so that a new file cannot take its inode number.
for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
  (cd "$loose" && "$program" __exec node --)
  replaced=0
  for _ in $(seq 10); do
    ln -f "$home/shim.db" "$work/held.db"
    (cd "$loose" && "$program" __exec node --)
    [ "$home/shim.db" -ef "$work/held.db" ] || replaced=$((replaced + 1))
  done
  rm -f "$work/held.db"
  echo "shim.db replaced by $replaced of 10 calls of $program __exec node in a folder no project holds"
done

if command -v strace >/dev/null; then
  # Shared libraries opened by each program for `--version`.
  for program in "$ZAVLIN" ${BASELINE:+"$BASELINE"}; do
    count=$(strace -f -e trace=openat "$program" --version 2>&1 >/dev/null | grep -c '\.so[.0-9]*", .*= [0-9]')
    echo "shared libraries opened by $program --version: $count"
  done
fi
