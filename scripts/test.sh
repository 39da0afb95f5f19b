#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the engine and runs the whole suite:
# every test program, then the concurrency suites again under the thread
# sanitizer. Each stage prints how long it took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

started=$SECONDS
# Each stage prints its wall time and the processor time it and its children
# took (user + system, summed over every compiler a build ran).
stage() {
  local name="$1"; shift
  local t0=$SECONDS
  local TIMEFORMAT="== $name: CPU %U s user + %S s system"
  echo "== $name"
  time "$@"
  echo "== $name: $((SECONDS - t0)) s (total $((SECONDS - started)) s)"
}

stage "setup" bash scripts/setup.sh

# A module includes only the modules below it (cmake/layers.txt): refused
# before anything is built.
stage "layer check" python3 scripts/check_layers.py

# ccache outside the clone, keyed on paths relative to it, so a fresh clone reuses it.
# HOME may be unset (service accounts, `env -i`): the password database
# names the user's home; without one the cache lives beside the clone.
home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6 || true)}"
export CCACHE_DIR="${CCACHE_DIR:-${home:-$root/..}/.cache/qorta-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs="$(nproc)"
export QORTA_JOBS="$jobs"
# setup.sh installs Mesa, so the suites that draw through it must find a GL
# context here: without one they fail instead of skipping.
export QORTA_REQUIRE_GL=1
build="${QORTA_BUILD_DIR:-build}"

# Line tables are enough for a failing test's stack; full debug information
# would double the compile and link time of every file.
stage "configure" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORTA_UNITY_BUILD=ON \
      '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG'
stage "build" cmake --build "$build" -j "$jobs"
stage "tests" ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Tests whose suite name ends in "Concurrency" run real threads against each
# other; the thread sanitizer checks them once more. That pass compiles only the
# test files holding such suites and builds only their programs (and the engine
# they link), with line tables instead of full debug information.
tsan="$build-tsan"
stage "configure (thread sanitizer)" \
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORTA_SANITIZE=thread -DQORTA_UNITY_BUILD=ON \
        -DQORTA_BUILD_BENCH=OFF '-DQORTA_TEST_FILTER=*Concurrency*' -DQORTA_TEST_SOURCES_MATCHING=Concurrency \
        '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG'
mapfile -t programs < <(ctest --test-dir "$tsan" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *\([A-Za-z0-9_]*\)$/\1/p')
stage "build (thread sanitizer)" cmake --build "$tsan" -j "$jobs" --target "${programs[@]}"
stage "tests (thread sanitizer)" ctest --test-dir "$tsan" --output-on-failure -j "$jobs"

# Every reader of outside bytes has a fuzz target; CI replays their seeds and
# kept crash inputs once (fuzz/run.sh runs one target for longer).
stage "fuzz seed replay" bash fuzz/replay.sh

echo "== all stages passed in $((SECONDS - started)) s"
