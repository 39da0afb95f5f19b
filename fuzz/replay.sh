#!/usr/bin/env bash
# Builds the fuzz targets (when needed) and runs every input of every target's
# corpus once: the seeds written at build time and the kept crash inputs.
# Fails when any input crashes a target.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QORTA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
bash "$ROOT/fuzz/build.sh"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/testing/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for seeds in "$BUILD"/fuzz/seeds/*/; do
  name="$(basename "$seeds")"
  inputs=("$seeds"*)
  if [ -d "$ROOT/fuzz/$name/crashes" ]; then
    inputs+=("$ROOT/fuzz/$name/crashes/"*)
  fi
  start=$(date +%s%N)
  if "$BUILD/fuzz/fuzz_$name" "${inputs[@]}" >"$BUILD/fuzz/replay-$name.log" 2>&1; then
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    printf 'fuzz_%s: %d inputs replayed in %d ms\n' "$name" "${#inputs[@]}" "$elapsed"
  else
    echo "fuzz_$name: an input failed; see $BUILD/fuzz/replay-$name.log" >&2
    tail -n 40 "$BUILD/fuzz/replay-$name.log" >&2
    status=1
  fi
done
exit $status
