#!/usr/bin/env bash
# Usage: fuzz/run.sh TARGET SECONDS [libFuzzer flags...]
# Builds the fuzz targets when needed and fuzzes one of them (a folder name
# under fuzz/, e.g. serialized_file or save_reader) for the given time, starting
# from its seeds and kept crash inputs. New inputs go to build-fuzz/fuzz/corpus/TARGET,
# crashes to build-fuzz/fuzz/artifacts/TARGET.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer flags...]" >&2
  exit 2
fi
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QORTA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
TARGET="$1"
SECONDS_TO_RUN="$2"
shift 2
bash "$ROOT/fuzz/build.sh"
if [ ! -x "$BUILD/fuzz/fuzz_$TARGET" ]; then
  echo "fuzz: no target '$TARGET'; the targets are: $(cd "$BUILD/fuzz/seeds" && ls | tr '\n' ' ')" >&2
  exit 2
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/testing/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
corpus="$BUILD/fuzz/corpus/$TARGET"
artifacts="$BUILD/fuzz/artifacts/$TARGET"
mkdir -p "$corpus" "$artifacts"
extra=()
if [ -d "$ROOT/fuzz/$TARGET/crashes" ]; then
  extra+=("$ROOT/fuzz/$TARGET/crashes")
fi
exec "$BUILD/fuzz/fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" -artifact_prefix="$artifacts/" \
  -print_final_stats=1 "$@" "$corpus" "$BUILD/fuzz/seeds/$TARGET" "${extra[@]}"
