#!/usr/bin/env bash
# Times `zv scan --json` in two ways, each on a first scan (a fresh home: HOME and ZAVLIN_HOME in
# a temporary folder) and on a re-scan (the home that first scan left, as a user's next scan
# finds it); every run records the projects and rebuilds shim.db there.
#
# Growth: trees of 1,000, 4,000 and 16,000 small projects (a package.json and one folder each, in
# folders of a hundred). Prints each size's median, its cost relative to the smallest size (a
# linear cost grows as the sizes do: 16x from 1,000 to 16,000) and the re-scan's cost relative to
# the first scan's.
#
# Deep comb: trees whose every level holds the next level and 4 projects, 150, 300 and 600 levels
# deep (600 to 2,400 projects); the projects declare node in an .nvmrc, a package.json's engines
# or a .tool-versions at some levels, and a home with node installed resolves them. Prints each
# depth's median and its cost relative to the shallowest (4x the depth and 4x the projects: a
# cost linear in the folders grows 4x, one that pays the depth once per project 16x).
#
# Against find: a tree of about 100,000 folders holding 1,000 projects (package.json files, no
# git). Prints the medians and their ratio to `find ROOT -name package.json`, with the CPU time
# of each (user + system); the walk alone (walk_bench: the scan's walk and per-folder checks,
# without inspection, registry or rehash) and the bare walker are timed too. For the figures on
# two cores run the script under `taskset -c 0,1`.
#
#   bench/scan/run.sh [--runs N] [--sizes "1000 4000 16000"] [--levels "150 300 600"]
#                     [--only growth|deep|find] [--tree DIR]
#
# --tree keeps the generated trees in DIR (and reuses them) instead of a temporary folder.
# ZAVLIN overrides the program timed (default: the optimised build in build-bench, made on
# demand; ZAVLIN_BENCH_BUILD_DIR moves that build). BASELINE names a second `zavlin`, timed run by
# run beside it with a home of its own (another build, for a before/after in one run).
set -euo pipefail

. "$(dirname "$0")/../release_build.sh"
runs=5
sizes="1000 4000 16000"
levels="150 300 600"
only=""
tree_root=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --tree) tree_root=$2; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

zavlin_under_test
release_build walk_bench
walk_bench="$build/bench/walk_bench"
programs=("$ZAVLIN" ${BASELINE:+"$BASELINE"})
label_of() { if [ "$1" = "$ZAVLIN" ]; then echo zavlin; else echo baseline; fi; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zavlin-scan-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -z "$tree_root" ]; then tree_root=$work/trees; fi
mkdir -p "$tree_root"

# `count` projects of one folder each, in folders of a hundred.
make_small_tree() {
  local tree=$1 count=$2 i
  [ -e "$tree/.generated" ] && return
  echo "generating $count projects in $tree ..." >&2
  for ((i = 0; i < count; i++)); do printf '%s/g%03d/p%05d/src\0' "$tree" $((i / 100)) "$i"; done |
    xargs -0 mkdir -p
  for ((i = 0; i < count; i++)); do
    printf '{"name": "p%d", "version": "1.0.0"}\n' "$i" >"$tree/g$(printf %03d $((i / 100)))/p$(printf %05d "$i")/package.json"
  done
  touch "$tree/.generated"
}

# 20 organisations x 50 repositories = 1,000 projects; each project holds 100 folders
# (src/{a..g}/{1..7}, test/{a..f}/{1..6}) and a file in each leaf folder.
make_wide_tree() {
  local tree=$1 org repo p
  [ -e "$tree/.generated" ] && return
  echo "generating the 100,000-folder tree in $tree ..." >&2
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
}

# A comb `levels` deep: each level holds projects p0 to p3 and the next level, n. Written by perl
# from inside each level in turn, since a shell would walk the whole path for every file.
make_deep_tree() {
  local tree=$1 levels=$2
  [ -e "$tree/.generated" ] && return
  echo "generating a comb $levels levels deep in $tree ..." >&2
  mkdir -p "$tree"
  perl -e '
    my ($tree, $levels) = @ARGV;
    sub put { open(my $f, ">", $_[0]) or die "$_[0]: $!"; print $f $_[1]; close $f }
    chdir $tree or die "$tree: $!";
    for my $l (0 .. $levels - 1) {
      mkdir $_ or die "$_: $!" for qw(p0 p1 p2 p3 n);
      put("p0/package.json", $l % 4 ? "{\"name\": \"p$l\"}\n"
                                      : "{\"name\": \"p$l\", \"engines\": {\"node\": \"20\"}}\n");
      if ($l % 2) { put("p1/package.json", "{\"engines\": {\"node\": \">=18\"}}\n") }
      else { put("p1/.nvmrc", "20\n") }
      put("p2/package.json", "{}\n");
      if ($l % 3) { put("p3/package.json", "{}\n") } else { put("p3/.tool-versions", "nodejs 20\n") }
      chdir "n" or die "n: $!";
    }' "$tree" "$levels"
  touch "$tree/.generated"
}

# Installs a stand-in node 20 in the zavlin home of `home`, for the deep trees to resolve.
install_node() {
  local bin=$1/.zavlin/runtimes/node/20.11.0/bin command
  mkdir -p "$bin"
  for command in node npm npx corepack; do printf '#!/bin/sh\n' >"$bin/$command"; done
  chmod +x "$bin"/*
}

# Runs the command with HOME and ZAVLIN_HOME in `home`; prints "wall_ms cpu_ms".
timed() {
  local home=$1
  shift
  HOME=$home ZAVLIN_HOME=$home/.zavlin /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null
  awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# Times `runs` first scans and re-scans of `tree` by each program; appends
# "label case wall_ms cpu_ms" lines to `out`. A third argument names a command that prepares
# each fresh home.
time_scans() {
  local tree=$1 out=$2 prepare=${3:-true} program label home
  for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
      label=$(label_of "$program")
      home=$work/home-$label
      rm -rf "$home"
      mkdir -p "$home"
      "$prepare" "$home"
      echo "$label first $(timed "$home" "$program" scan --json "$tree")" >>"$out"
      echo "$label rescan $(timed "$home" "$program" scan --json "$tree")" >>"$out"
    done
  done
}

# The median of one column (3: wall, 4: CPU) of the lines of `label` and `case` in `file`.
median_of() { awk -v l="$2" -v c="$3" -v col="$4" '$1 == l && $2 == c { print $col }' "$1" | median; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), CPUs: $(nproc)" >&2

if [ -z "$only" ] || [ "$only" = "growth" ]; then
  : >"$work/growth"
  for count in $sizes; do
    tree=$tree_root/small-$count
    make_small_tree "$tree" "$count"
    echo "scanning $count projects ..." >&2
    : >"$work/times-$count"
    time_scans "$tree" "$work/times-$count"
  done
  echo "growth: first scan and re-scan of small projects, $runs runs each, median wall time:"
  for program in "${programs[@]}"; do
    label=$(label_of "$program")
    first_base="" rescan_base=""
    for count in $sizes; do
      first=$(median_of "$work/times-$count" "$label" first 3)
      rescan=$(median_of "$work/times-$count" "$label" rescan 3)
      first_base=${first_base:-$first}
      rescan_base=${rescan_base:-$rescan}
      printf '  %-8s %6d projects: first %8s ms (x%s)  re-scan %8s ms (x%s)  re-scan/first %s\n' \
        "$label" "$count" "$first" "$(ratio "$first" "$first_base")" "$rescan" \
        "$(ratio "$rescan" "$rescan_base")" "$(ratio "$rescan" "$first")"
    done
  done
fi

if [ -z "$only" ] || [ "$only" = "deep" ]; then
  command -v perl >/dev/null || { echo "perl is needed for the deep trees" >&2; exit 1; }
  for depth in $levels; do
    tree=$tree_root/deep-$depth
    make_deep_tree "$tree" "$depth"
    echo "scanning a comb $depth levels deep ..." >&2
    : >"$work/deep-$depth"
    time_scans "$tree" "$work/deep-$depth" install_node
  done
  echo "deep comb: first scan and re-scan, 4 projects a level, $runs runs each, median wall time:"
  for program in "${programs[@]}"; do
    label=$(label_of "$program")
    first_base="" rescan_base="" depth_base=""
    for depth in $levels; do
      first=$(median_of "$work/deep-$depth" "$label" first 3)
      rescan=$(median_of "$work/deep-$depth" "$label" rescan 3)
      first_base=${first_base:-$first}
      rescan_base=${rescan_base:-$rescan}
      depth_base=${depth_base:-$depth}
      printf '  %-8s %5d levels (x%s deep): first %8s ms (x%s)  re-scan %8s ms (x%s)\n' \
        "$label" "$depth" "$(ratio "$depth" "$depth_base")" "$first" \
        "$(ratio "$first" "$first_base")" "$rescan" "$(ratio "$rescan" "$rescan_base")"
    done
  done
fi

if [ -z "$only" ] || [ "$only" = "find" ]; then
  tree=$tree_root/wide
  make_wide_tree "$tree"
  echo "folders: $(find "$tree" -type d | wc -l), projects: $(find "$tree" -name package.json | wc -l)" >&2
  # Warm the caches, then alternate the scans with find and the walk benchmarks.
  find "$tree" -name package.json >/dev/null
  "$walk_bench" "$tree" >&2
  : >"$work/wide"
  for _ in $(seq "$runs"); do
    echo "find find $(timed "$work" find "$tree" -name package.json)" >>"$work/wide"
    echo "walk probe $(timed "$work" "$walk_bench" "$tree")" >>"$work/wide"
    echo "walk bare $(timed "$work" "$walk_bench" --walk-only "$tree")" >>"$work/wide"
  done
  time_scans "$tree" "$work/wide"
  find_wall=$(median_of "$work/wide" find find 3)
  echo "against find: 100,000 folders, 1,000 projects, $runs runs each, median wall (CPU) time:"
  printf '  %-34s %6s ms (%6s ms CPU)\n' "find -name package.json" "$find_wall" "$(median_of "$work/wide" find find 4)"
  for row in "walk probe:walk with project checks" "walk bare:bare walk"; do
    IFS=: read -r key name <<<"$row"
    wall=$(median_of "$work/wide" ${key% *} ${key#* } 3)
    printf '  %-34s %6s ms (%6s ms CPU)  ratio to find %s\n' "$name (walk_bench)" "$wall" \
      "$(median_of "$work/wide" ${key% *} ${key#* } 4)" "$(ratio "$wall" "$find_wall")"
  done
  for program in "${programs[@]}"; do
    label=$(label_of "$program")
    for case in first rescan; do
      wall=$(median_of "$work/wide" "$label" "$case" 3)
      printf '  %-34s %6s ms (%6s ms CPU)  ratio to find %s\n' "$label scan ($case)" "$wall" \
        "$(median_of "$work/wide" "$label" "$case" 4)" "$(ratio "$wall" "$find_wall")"
    done
  done
fi
