#!/usr/bin/env bash
# Runs the demo through the Metal layer again and again and judges every run:
# bash scripts/metal-demo-runs.sh [RUNS] [FRAMES] (default 20 runs of 3
# frames). The first run goes through scripts/run-demo.sh (set-up, build, the
# Data folder for Metal); each run after it starts the same player over the
# same Data folder with a frame folder of its own. A run passes when the
# player exits with status 0 and has written FRAMES + 1 frames (the one shown
# at start-up and one a frame). Prints a line a run and a summary; the exit
# status is 1 when any run failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
runs="${1:-20}"
frames="${2:-3}"
build="${QORTA_BUILD_DIR:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
for ((run = 1; run <= runs; ++run)); do
  out="$work/frames$run"
  status=0
  if ((run == 1)); then
    QORTA_METAL=layer QORTA_AUDIO_OUTPUT=none bash scripts/run-demo.sh "$frames" -write-frames "$out" \
      > "$work/run$run.log" 2>&1 || status=$?
  else
    # run-demo.sh's own player command, over the Data folder it wrote.
    QORTA_METAL=layer QORTA_AUDIO_OUTPUT=none QORTA_DEVICE_ROOT="$(cd "$build/demo" && pwd)/device" \
      "$build/Classes/qorta-player" "$build/demo/Qorta.app/Data" -frames "$frames" -write-frames "$out" \
      -sensor-script "$build/demo/demo-sensors.txt" -interface-idiom pad > "$work/run$run.log" 2>&1 || status=$?
  fi
  written=$(find "$out" -name 'frame*.png' 2>/dev/null | wc -l)
  if ((status == 0 && written == frames + 1)); then
    passed=$((passed + 1))
    echo "run $run: status 0, $written frames"
  else
    echo "run $run: FAILED, status $status, $written frames (of $((frames + 1)))"
    tail -n 20 "$work/run$run.log" | sed 's/^/    /'
  fi
done
echo "$passed of $runs Metal runs of $frames frames passed"
((passed == runs))
