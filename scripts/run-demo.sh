#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the player and the data builder,
# writes the demo's Data folder and runs the player over it for N frames
# (default 360, which reaches the tour's terrain scene): bash scripts/run-demo.sh [N] [player options...], e.g.
# `bash scripts/run-demo.sh 30 -write-frames frames`. `--game` among the options
# goes to the data builder instead: the Data folder starts with the game's
# start-up scene in place of the demo's, and `--plugin-tests` writes the
# plug-in test menu and its five test screens instead. The player goes through the
# application shell: it prints a line per life-cycle event (launch,
# activation, termination), starts graphics on the turn after activation and
# drives the frames from the display link, drawing through the OpenGL ES 3.0
# device (the Data folder allows ES 3.0 and 2.0): the main camera's frame
# shows the lit demo cube before the sky; the exit
# status is the player's (0 after termination). Unless the options name a
# -sensor-script, the player gets one that gives the device a 64 x 48 camera
# of moving colour bars (the title scene's web-cam quad) and an attitude
# turning once round the vertical every 120 frames (its gyroscope cube);
# unless they name an -interface-idiom, the device is a pad. The log records
# the splash screen shown at launch and hidden once the first scene is in,
# and the demo's ad banner and interstitial with the pause around the latter.
# With QORTA_AUDIO_OUTPUT=wav:<file> the mix goes to that file and its sox
# spectrogram to <file>.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
frames="${1:-360}"
shift || true
builder_options=()
player_options=()
for option in "$@"; do
  if [[ "$option" == "--game" || "$option" == "--plugin-tests" ]]; then builder_options+=("$option"); else player_options+=("$option"); fi
done

bash scripts/setup.sh

home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6 || true)}"
export CCACHE_DIR="${CCACHE_DIR:-${home:-$root/..}/.cache/qorta-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

build="${QORTA_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target qorta-player qorta-data-builder QortaEngine QortaEngineUI GameAssembly PointLists QortaDemo

# With QORTA_METAL=layer the Data folder asks for Metal (graphics 4), which the
# player then draws through our Metal layer.
graphics=3
if [[ "${QORTA_METAL:-}" == layer ]]; then graphics=4; fi
# The bundle and the device's sandbox folders live under the build folder.
demo="$build/demo"
rm -rf "$demo/Qorta.app/Data"
"$build/tools/qorta-data-builder" "$demo/Qorta.app/Data" --engine-assembly "$build/managed/engine/QortaEngine.dll" \
  --game-assembly "$build/managed/ui/QortaEngine.UI.dll" --game-assembly "$build/managed/game/Assembly-CSharp.dll" --game-assembly "$build/managed/game/BrenwickSecurity.dll" \
  --game-assembly "$build/managed/game/Durvan.dll" --game-assembly "$build/managed/game/http/QorHttp.dll" \
  --game-assembly "$build/managed/game/AnalyticsKit.dll" --game-assembly "$build/managed/game/InterstitialKit.dll" \
  --game-assembly "$build/managed/game/MediationKit.dll" --game-assembly "$build/managed/game/UtilityKit.dll" \
  --game-assembly "$build/managed/game/VideoAdKit.dll" --game-assembly "$build/managed/game/PointLists.dll" \
  --game-assembly "$build/managed/demo/QortaDemo.dll" --target-ios-graphics "$graphics" --uses-on-mouse-events 1 "${builder_options[@]}"
if [[ " ${player_options[*]-} " != *" -sensor-script "* ]]; then
  sensors="$demo/demo-sensors.txt"
  {
    echo "0 camera 64 48"
    awk -v frames="$frames" 'BEGIN { for (f = 0; f < frames; ++f) { a = 3.14159265358979 * f / 120;
      printf "%d attitude 0 %.6f 0 %.6f\n", f, sin(a), cos(a) } }'
  } > "$sensors"
  player_options+=(-sensor-script "$sensors")
fi
# The demo's device is a pad unless told otherwise: its ads include an interstitial.
if [[ " ${player_options[*]-} " != *" -interface-idiom "* ]]; then
  player_options+=(-interface-idiom pad)
fi
status=0
QORTA_DEVICE_ROOT="$(cd "$demo" && pwd)/device" "$build/Classes/qorta-player" "$demo/Qorta.app/Data" -frames "$frames" \
  "${player_options[@]}" || status=$?
# A mix written to a WAV file gets its spectrogram beside it, for a person to look at.
if [[ "${QORTA_AUDIO_OUTPUT:-}" == wav:* && -s "${QORTA_AUDIO_OUTPUT#wav:}" ]]; then
  sox "${QORTA_AUDIO_OUTPUT#wav:}" -n spectrogram -t "Qorta demo mix" -o "${QORTA_AUDIO_OUTPUT#wav:}.png"
fi
exit "$status"
