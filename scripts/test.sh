#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the engine and runs the whole suite:
# every test program and fuzz seed under the address and undefined
# sanitizers, then the concurrency suites again under the thread sanitizer.
# Each stage prints how long it took.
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
# The loopback WebSocket and Socket.IO peers, as pinned by their lockfile
# (the old Socket.IO's client side brings a native build script it never needs).
# A registry that cannot be reached fails this stage within minutes, saying so,
# instead of npm's own retries running on for a quarter of an hour.
install_peers() {
  if ! timeout 600 npm ci --ignore-scripts --no-audit --no-fund --fetch-timeout=60000 --fetch-retries=1 \
      --prefix testing/peers; then
    echo "test.sh: npm could not install the test peers (testing/peers/package-lock.json):" \
      "is the npm registry reachable from this machine?" >&2
    return 1
  fi
}
stage "test peers" install_peers

# A module includes only the modules below it (cmake/layers.txt): refused
# before anything is built.
stage "layer check" python3 scripts/check_layers.py
# No class name is defined in two source files outside an anonymous
# namespace: the merged batches below can hide such a pair, the plain build
# then runs one file's inline members on the other's layout.
stage "one-definition check" python3 scripts/check_odr.py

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
# Its own folder: the demo's build (build/) stays unsanitized.
build="${QORTA_BUILD_DIR:-build-check}"

# One build serves the suite and the fuzz replay: the engine, its tests,
# benchmarks and fuzz targets under the address and undefined sanitizers, the
# targets linked with a driver that runs each kept input once. It optimizes
# with -O1 (what the address sanitizer is meant for; most of -O2's compile time
# buys nothing a test needs) and keeps line tables only: full debug
# information would double the compile and link time of every file.
flags='-O1 -g1 -DNDEBUG'
# The address-sanitizer build uses clang: it compiles the engine, its tests,
# benchmarks and fuzz targets in about three fifths of GCC's processor time.
# The thread-sanitizer build and the plain one (scripts/run-demo.sh) keep the
# system's compiler (GCC's thread sanitizer is a shared library that leaves
# the engine's own operator new in place), so both compilers keep building it.
asan_compilers=(env CC="${CC:-clang-14}" CXX="${CXX:-clang++-14}")
stage "configure" "${asan_compilers[@]}" cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORTA_UNITY_BUILD=ON \
      -DQORTA_SANITIZE=address -DQORTA_FUZZ_REPLAY=ON \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags"
stage "build" cmake --build "$build" -j "$jobs"

# Tests whose suite name ends in "Concurrency" run real threads against each
# other; the thread sanitizer checks them once more. That pass compiles only the
# test files holding such suites and builds only their programs (and the engine
# they link). Its build runs beside the suite at a lower priority: the suite
# waits on players, peers and the GPU thread often enough to leave processors
# idle, and the build takes only what the suite leaves. It keeps no line
# tables (a sixth less compile time): its reports name the functions of both
# stacks; build it with "-O1 -g1" for their lines.
tsan_flags='-O1 -g0 -DNDEBUG'
tsan="$build-tsan"
stage "configure (thread sanitizer)" \
  cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORTA_SANITIZE=thread -DQORTA_UNITY_BUILD=ON \
        -DQORTA_BUILD_BENCH=OFF '-DQORTA_TEST_FILTER=*Concurrency*' -DQORTA_TEST_SOURCES_MATCHING=Concurrency \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$tsan_flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$tsan_flags"
mapfile -t programs < <(ctest --test-dir "$tsan" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *\([A-Za-z0-9_]*\)$/\1/p')
tsan_log="$tsan/build-beside-the-suite.log"
tsan_t0=$SECONDS
# In a session of its own, so that a failing stage below can end it with
# every compiler it started.
setsid bash -c 'TIMEFORMAT="CPU %U s user + %S s system"; time nice -n 10 cmake --build "$@"' \
  tsan-build "$tsan" -j "$jobs" --target "${programs[@]}" >"$tsan_log" 2>&1 &
tsan_build=$!
trap 'kill -- "-$tsan_build" 2>/dev/null || true' EXIT

# Every test program runs its tests in an order of its own, from a seed the
# commit gives (the same commit, the same order): a test that leans on what
# ran before it fails here sooner or later rather than in someone's plain
# build. GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=<seed> repeats a run's order, given
# to ctest or to this script (which then uses that seed instead of the commit's).
seed_hex="$(git -C "$root" rev-parse --short=6 HEAD 2>/dev/null || echo 1)"
export GTEST_SHUFFLE="${GTEST_SHUFFLE:-1}"
export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$(( 16#${seed_hex:0:6} % 99999 + 1 ))}"
echo "test.sh: test order seed $GTEST_RANDOM_SEED (GTEST_SHUFFLE=$GTEST_SHUFFLE)"
stage "tests" ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Every reader of outside bytes has a fuzz target; CI replays their seeds and
# kept crash inputs once, from the build above (fuzz/run.sh fuzzes one target
# for longer in a libFuzzer build of its own).
stage "fuzz seed replay" env QORTA_FUZZ_BUILD_DIR="$build" bash fuzz/replay.sh

echo "== build (thread sanitizer, beside the suite)"
if ! wait "$tsan_build"; then
  tail -n 60 "$tsan_log"
  echo "test.sh: the thread-sanitizer build failed (whole log: $tsan_log)" >&2
  exit 1
fi
trap - EXIT
echo "== build (thread sanitizer, beside the suite): $(tail -n 1 "$tsan_log")"
echo "== build (thread sanitizer, beside the suite): done $((SECONDS - tsan_t0)) s after it started (total $((SECONDS - started)) s)"
stage "tests (thread sanitizer)" ctest --test-dir "$tsan" --output-on-failure -j "$jobs"

echo "== all stages passed in $((SECONDS - started)) s"
