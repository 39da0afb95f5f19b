#!/usr/bin/env bash
# Runs the demo's tour and the game with -write-frames and makes the README's
# two contact sheets from the frames: docs/demo-tour.png and docs/demo-game.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
bash scripts/run-demo.sh 360 -write-frames "$frames/tour" > "$frames/tour.log" 2>&1 || { tail -20 "$frames/tour.log"; exit 1; }
# The game remembers its player in the device folder: a new one meets the
# introduction story.
rm -rf "${QORTA_BUILD_DIR:-build}/demo/device"
# Two taps on the introduction story's button (view points, two pixels each):
# its next page at frame 90, the play field at frame 150.
printf '90 0 began 156 312\n92 0 ended 156 312\n150 0 began 156 312\n152 0 ended 156 312\n' > "$frames/taps.txt"
bash scripts/run-demo.sh 300 --game -touch-script "$frames/taps.txt" -write-frames "$frames/game" > "$frames/game.log" 2>&1 ||
  { tail -20 "$frames/game.log"; exit 1; }
# The title scene, "level0" and the terrain scene; the game's start-up scene and its play field.
python3 scripts/contact_sheet.py docs/demo-tour.png "$frames/tour" 0 15 29 60 150 290 335 359 --scale 5 --columns 4
python3 scripts/contact_sheet.py docs/demo-game.png "$frames/game" 0 60 100 150 200 299 --scale 5
echo "Wrote docs/demo-tour.png and docs/demo-game.png"
