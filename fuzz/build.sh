#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang 14 in build-fuzz (or
# $QORTA_FUZZ_BUILD_DIR), which also writes each target's seed corpus.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QORTA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${QORTA_JOBS:-4}"

export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/tmp}/.cache/qorta-ccache}" CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
# A folder that is already configured is built as it is: the fuzzing build
# made here, or the sanitizer build of the suite whose targets only replay.
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  if ! command -v clang++-14 >/dev/null; then
    echo "fuzz: clang++-14 is missing; run scripts/setup.sh" >&2
    exit 1
  fi
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQORTA_FUZZ=ON -DQORTA_BUILD_TESTS=OFF -DQORTA_BUILD_BENCH=OFF -DQORTA_UNITY_BUILD=ON \
    '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG' >/dev/null
fi
cmake --build "$BUILD" -j "$JOBS" --target fuzz_seeds
