#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the engine and runs the whole suite:
# every test program, then the concurrency suites again under the thread
# sanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

# ccache outside the clone, keyed on paths relative to it, so a fresh clone reuses it.
# HOME may be unset (service accounts, `env -i`): the password database
# names the user's home; without one the cache lives beside the clone.
home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6 || true)}"
export CCACHE_DIR="${CCACHE_DIR:-${home:-$root/..}/.cache/qorta-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

jobs="$(nproc)"
build="${QORTA_BUILD_DIR:-build}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Tests whose suite name ends in "Concurrency" run real threads against each
# other; the thread sanitizer checks them once more.
tsan="$build-tsan"
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORTA_SANITIZE=thread \
      -DQORTA_BUILD_BENCH=OFF '-DQORTA_TEST_FILTER=*Concurrency*'
cmake --build "$tsan" -j "$jobs"
ctest --test-dir "$tsan" --output-on-failure -j "$jobs"
