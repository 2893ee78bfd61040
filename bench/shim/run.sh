#!/usr/bin/env bash
# Times `node --version` run directly and through the launcher, from a folder three levels
# inside a project whose answer is cached in shim.db, and counts the launcher's system calls.
#
#   bench/shim/run.sh [BUILD_DIR]        (default: build)
#
# Environment: NODE (default /usr/bin/node), RUNS (default 300), LAUNCHER (default the built
# zavlin-shim; set it to compare other builds of the launcher).
# Uses hyperfine when it is installed, else a timing loop; strace for the counts when present.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
node_bin=${NODE:-/usr/bin/node}
runs=${RUNS:-300}
launcher=${LAUNCHER:-$build/bin/zavlin-shim}
writer=$build/shim/shim_db_writer
for f in "$node_bin" "$launcher" "$writer"; do
  [ -x "$f" ] || { echo "missing $f (build first: cmake --build $build)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zavlin-bench-shim-XXXXXX)
trap 'rm -rf "$work"' EXIT
home=$work/zv
user=$work/user
project=$user/project
deep=$project/a/b/c

# An installed version: the node binary copied in where an install would put it.
version=$("$node_bin" --version)
version=${version#v}
bin=$home/runtimes/node/$version/bin
mkdir -p "$bin" "$home/bin" "$home/libexec" "$deep"
cp "$node_bin" "$bin/node"
ln "$launcher" "$home/bin/node" 2>/dev/null || cp "$launcher" "$home/bin/node"
echo '{}' > "$home/config.json"

# A project declaring the version, entered in the cache as a rebuild would: its six
# version-file stamps, and the global defaults with config.json.
echo "$version" > "$project/.nvmrc"
stamps=()
for name in .bun-version .node-version .nvmrc .tool-versions .zavlinrc package.json; do
  stamps+=(--stamp "$project/$name")
done
"$writer" "$home/shim.db" "$home/libexec/zavlin" "$home" "$user" \
  --entry "" --tool "node=$bin/node" --stamp "$home/config.json" \
  --entry "$project" --tool "node=$bin/node" "${stamps[@]}"

export HOME=$user
unset ZAVLIN_HOME ZAVLIN_DEBUG
cd "$deep"

# The launcher must answer from the cache, not hand over.
out=$(ZAVLIN_DEBUG=1 "$home/bin/node" --version 2>&1)
grep -q "zavlin: exec $bin/node" <<<"$out" || { echo "launcher did not use the cache:" >&2; echo "$out" >&2; exit 1; }

direct="$bin/node --version"
shimmed="$home/bin/node --version"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 20 --runs "$runs" --export-csv "$work/times.csv" \
    -n direct "$direct" -n launcher "$shimmed" >/dev/null 2>&1
  # Columns: command,mean,stddev,median,...; seconds.
  read -r direct_ms shim_ms < <(awk -F, 'NR > 1 { printf "%s ", $4 * 1000 } END { print "" }' "$work/times.csv")
  tool=hyperfine
else
  median_ms() {
    local i start end
    for ((i = 0; i < runs; i++)); do
      start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
      echo $((end - start))
    done | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)] / 1e6}'
  }
  direct_ms=$(median_ms $direct)
  shim_ms=$(median_ms $shimmed)
  tool="shell loop"
fi

echo "node --version, $runs runs each ($tool), median:"
awk -v d="$direct_ms" -v s="$shim_ms" 'BEGIN {
  printf "  direct           %8.3f ms\n  through launcher %8.3f ms\n", d, s
  printf "  difference       %8.3f ms\n  ratio            %8.3f\n", s - d, s / d }'

if command -v strace >/dev/null; then
  # strace -c -f over the whole call: the launcher, then node in the same process.
  strace -c -f -o "$work/summary" "$home/bin/node" --version >/dev/null
  strace -c -f -o "$work/summary-direct" "$bin/node" --version >/dev/null
  total() { awk '$NF == "total" { print $4 }' "$1"; }
  echo "system calls (strace -c -f): through launcher $(total "$work/summary"), direct $(total "$work/summary-direct")"
  # The launcher's own share: from its execve up to and including the execve of node.
  strace -f -o "$work/trace" "$home/bin/node" --version >/dev/null
  awk -v target="$bin/node" '
    { sub(/^[0-9]+ +/, ""); name = $0; sub(/\(.*/, "", name); c[name]++; n++ }
    index($0, "execve(\"" target "\"") { exit }
    END { printf "launcher alone: %d calls\n", n; for (k in c) printf "  %-16s %d\n", k, c[k] }' \
    "$work/trace" | { read -r head; echo "$head"; sort; }
fi
