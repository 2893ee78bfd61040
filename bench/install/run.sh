#!/usr/bin/env bash
# Times `zavlin install` of a ~40 MB node tarball served from loopback against the same work
# done by hand (`curl -o f URL && sha256sum f && tar xzf f`), and prints the medians of several
# runs of each and their ratio.
#
#   bench/install/run.sh [--runs N] [--size-mb M]
#
# ZAVLIN overrides the program timed (default: the optimised build in build-bench, made on demand;
# ZAVLIN_BENCH_BUILD_DIR moves that build). Needs python3 (the server), curl, sha256sum, tar.
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=7
size_mb=40
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --size-mb) size_mb=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

zavlin_under_test

case "$(uname -m)" in
  x86_64 | amd64) arch=x64 ;;
  aarch64 | arm64) arch=arm64 ;;
  *) echo "unsupported machine $(uname -m)" >&2; exit 1 ;;
esac
if [ "$(uname -s)" = Darwin ]; then
  platform=darwin; key="osx-$arch-tar"
else
  platform=linux; key="linux-$arch"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-install-bench.XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The release: a node tarball whose bulk is incompressible filler, its SHASUMS256.txt and an
# index.json naming it, laid out as the distribution site lays them out.
version=99.0.0
name="node-v$version-$platform-$arch"
file="$name.tar.gz"
site="$work/site"
mkdir -p "$work/src/$name/bin" "$work/src/$name/lib" "$site/node/v$version"
printf '#!/bin/sh\necho "node %s"\n' "$version" >"$work/src/$name/bin/node"
chmod 755 "$work/src/$name/bin/node"
head -c "$((size_mb * 1024 * 1024))" /dev/urandom >"$work/src/$name/lib/filler.bin"
tar -C "$work/src" -czf "$site/node/v$version/$file" "$name"
(cd "$site/node/v$version" && sha256sum "$file" >SHASUMS256.txt)
printf '[{"version":"v%s","date":"2024-01-01","files":["%s"],"lts":false,"security":false}]' \
  "$version" "$key" >"$site/node/index.json"
echo "archive: $(du -h "$site/node/v$version/$file" | cut -f1) ($file)" >&2

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port" >/dev/null 2>&1 &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
  curl -sf -o /dev/null "$base/node/index.json" && break
  sleep 0.1
done
url="$base/node/v$version/$file"

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# One install into a fresh home each time; the progress bar stays off (standard error is not
# a terminal).
time_zavlin() {
  local run=$work/zv-$1
  mkdir -p "$run/user"
  local start end
  start=$(now)
  HOME="$run/user" ZAVLIN_HOME="$run/home" ZAVLIN_SERVICE_BASE="$base" \
    "$ZAVLIN" install "node@$version" >/dev/null 2>&1
  end=$(now)
  [ -x "$run/home/runtimes/node/$version/bin/node" ] || { echo "zavlin install failed" >&2; exit 1; }
  rm -rf "$run"
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

time_by_hand() {
  local run=$work/hand-$1
  mkdir -p "$run/out"
  local start end
  start=$(now)
  (cd "$run" && curl -s -o f "$url" && sha256sum f >/dev/null && tar xzf f -C out)
  end=$(now)
  rm -rf "$run"
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

zavlin_times=()
hand_times=()
for i in $(seq "$runs"); do
  zavlin_times+=("$(time_zavlin "$i")")
  hand_times+=("$(time_by_hand "$i")")
done
z=$(printf '%s\n' "${zavlin_times[@]}" | median)
h=$(printf '%s\n' "${hand_times[@]}" | median)
printf 'zavlin install              median %.3f s over %d runs\n' "$z" "$runs"
printf 'curl + sha256sum + tar xzf  median %.3f s over %d runs\n' "$h" "$runs"
printf 'ratio zavlin / by hand      %.2f\n' "$(awk -v z="$z" -v h="$h" 'BEGIN { print z / h }')"
