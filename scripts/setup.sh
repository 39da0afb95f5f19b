#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsparsehash-dev libssl-dev uuid-dev
  liblzma-dev zlib1g-dev xz-utils
  mono-mcs libmonoboehm-2.0-dev libmono-2.0-dev libnunit-cil-dev mono-runtime-boehm
  libnunit-core2.6.3-cil libnunit-console-runner2.6.3-cil
  clang-14 libclang-rt-14-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  glslang-tools
  flex bison
  libjpeg62-turbo-dev libglu1-mesa-dev
  libpng-dev
  libopenal-dev libvorbis-dev libmpg123-dev libxmp-dev libmp3lame-dev sox
  ca-certificates-mono openssl python3 curl
  libbox2d-dev libbullet-dev
  libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  ffmpeg
  libmono-system-runtime-serialization4.0-cil libmono-system-xml4.0-cil
  libfreetype-dev fonts-dejavu-core
  tzdata
  locales
)

# The WebSocket and Socket.IO test peers run on Node.js. A machine's own
# Node.js may bundle an npm that Debian's npm package conflicts with: both come
# from Debian only when npm is missing.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "scripts/setup.sh: these Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
      echo "then run this script again (or run it as root)." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
