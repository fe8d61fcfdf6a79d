#!/usr/bin/env bash
# Builds the program and writes a PNG of every window, and of every menu of the main window, as
# the user sees them after start-up, into the given folder (default: build/screenshots).
# Usage: tools/screenshots.sh [folder] [build folder] [library file to open]
#        tools/screenshots.sh --docs [build folder]
# --docs retakes the pictures of docs/ on a copy of the example library in a neutral folder, so
# that no path of this machine shows in them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
docs=""
if [ "${1:-}" = "--docs" ]; then
  docs=yes
  shift
  neutral=/tmp/example-library
  rm -rf "$neutral"
  cp -r "$root/examples" "$neutral"
  set -- "$root/build/docs-screenshots" "${1:-}" "$neutral/sample.plb"
fi
out=$(realpath -m "${1:-$root/build/screenshots}")
build=$(realpath -m "${2:-$root/build}")

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target PelorinWebBuilder -j"$(nproc)" >/dev/null
mkdir -p "$out"
rm -f "$out"/*.png
QT_QPA_PLATFORM=offscreen PWB_SCREENSHOTS="$out" \
  timeout 60 "$build/AppDir/PelorinWebBuilder" ${3:+"$3"}
if [ -n "$docs" ]; then
  cp "$out/FrmMain.png" "$root/docs/main-window.png"
  rm -rf "$neutral"
  echo "docs/main-window.png"
else
  ls "$out"
fi
