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
# The story shows its labels on the kit's clock and the play field loads in
# the background on real time: the run steps game time (and the kit's clock)
# by a sixtieth of a second a frame, and its touch script waits for the field,
# so the taps and the sheet's frames count from its arrival on any machine.
# Two taps on the story's button (view points, two pixels each): its second
# page 90 frames on, the play field 170 frames on.
printf '0 wait level PlayField\n90 0 began 156 312\n92 0 ended 156 312\n170 0 began 156 312\n172 0 ended 156 312\n' > "$frames/taps.txt"
bash scripts/run-demo.sh 300 --game -capture-frame-rate 60 -touch-script "$frames/taps.txt" -write-frames "$frames/game" \
  > "$frames/game.log" 2>&1 || { tail -20 "$frames/game.log"; exit 1; }
in="$(sed -n 's/^Touch script: the level PlayField is in at frame \([0-9]*\)$/\1/p' "$frames/game.log")"
[[ -n "$in" ]] || { echo "the play field never came in"; tail -20 "$frames/game.log"; exit 1; }
# The title scene, "level0" and the terrain scene; the game's start-up scene and its play field.
python3 scripts/contact_sheet.py docs/demo-tour.png "$frames/tour" 0 15 29 60 150 290 335 359 --scale 5 --columns 4
# The start-up scene, the story's first page with its "Next", the second
# page being typed and with its "Play", then the field twice.
python3 scripts/contact_sheet.py docs/demo-game.png "$frames/game" 0 $((in + 80)) $((in + 111)) $((in + 165)) \
  $((in + 220)) $((in + 299)) --scale 5
echo "Wrote docs/demo-tour.png and docs/demo-game.png"
