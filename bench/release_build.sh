# Sourced by the benchmark scripts: `root_dir` (the project), `build` (the benchmarks' own build,
# in build-bench unless ZAVLIN_BENCH_BUILD_DIR moves it) and `release_build TARGET...`, which
# configures that build and brings the targets up to date; `zavlin_under_test` leaves ZAVLIN, the
# program timed, as given, else points it at that build's, made on demand. The build is of the
# type the project builds by default (RelWithDebInfo: optimised with -O2, as scripts/build.sh
# makes it), so the figures are those of the programs people run.
root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZAVLIN_BENCH_BUILD_DIR:-$root_dir/build-bench}

release_build() {
  cmake -S "$root_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVLIN_TESTS=OFF >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}

zavlin_under_test() {
  if [ -z "${ZAVLIN:-}" ]; then
    release_build zavlin
    ZAVLIN="$build/bin/zavlin"
  fi
}
