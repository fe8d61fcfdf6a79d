#!/usr/bin/env bash
# Builds the program and writes a PNG of every window, and of every menu of the main window, as
# the user sees them after start-up, into the given folder (default: build/screenshots).
# Usage: tools/screenshots.sh [folder] [build folder] [library file to open]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
build=$(realpath -m "${2:-$root/build}")

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target PelorinWebBuilder -j"$(nproc)" >/dev/null
mkdir -p "$out"
rm -f "$out"/*.png
QT_QPA_PLATFORM=offscreen PWB_SCREENSHOTS="$out" \
  timeout 60 "$build/AppDir/PelorinWebBuilder" ${3:+"$3"}
ls "$out"
