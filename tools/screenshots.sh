#!/usr/bin/env bash
# Builds the program and writes a PNG of every window, and of every menu of the main window, as
# the user sees them after start-up, into the given folder (default: build/screenshots).
# Usage: tools/screenshots.sh [folder] [build folder] [library file to open]
#        tools/screenshots.sh --docs [build folder]
# --docs retakes the pictures of docs/ on a copy of the example library in a neutral folder, so
# that no path of this machine shows in them (the program runs from a copy of its folder in a
# neutral folder too, and builds the copy's magazines once for the run log): the main window, also on a copy that lacks the
# dictionary and the destination folder, the three settings dialogs as they open on the library,
# its first location and the spring magazine, the layout editor as its button opens it, the
# version window, the progress window and the run log, the program's icon as the build draws it, and the spring magazine's page as
# the sample engine builds it, in headless Chromium (which tools/setup.sh --pictures installs).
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
cmake --build "$build" --target PelorinWebBuilder pwb_dist -j"$(nproc)" >/dev/null
program="$build/AppDir"
if [ -n "$docs" ]; then
  program=/tmp/PelorinWebBuilder
  rm -rf "$program"
  cp -r "$build/AppDir" "$program"
fi
# The program remembers the libraries it opens in the user's configuration folder: a fresh one
# here, so that the pictures show no list of this machine and leave the user's list alone.
config=$(mktemp -d)
trap 'rm -rf "$config"; [ -z "$docs" ] || rm -rf "$program"' EXIT
# Pictures of the program into the folder, with the library given, if any.
pictures() {
  mkdir -p "$1"
  rm -f "$1"/*.png
  XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen PWB_SCREENSHOTS="$1" \
    env ${docs:+PWB_SCREENSHOTS_RUN=1} timeout 60 "$program/PelorinWebBuilder" ${2:+"$2"}
}
pictures "$out" "${3:-}"
if [ -n "$docs" ]; then
  cp "$out/FrmMain.png" "$root/docs/main-window.png"
  cp "$out/FrmEditLayout.png" "$root/docs/layout-editor.png"
  cp "$out/FrmUpdateLibrary.png" "$root/docs/library-settings.png"
  cp "$out/FrmUpdateLocation.png" "$root/docs/location-settings.png"
  cp "$out/FrmUpdateMagazine.png" "$root/docs/magazine-settings.png"
  cp "$out/FrmVersion.png" "$root/docs/version-window.png"
  cp "$out/FrmProgress.png" "$root/docs/progress-window.png"
  cp "$out/FrmRunLog.png" "$root/docs/run-log.png"
  cp "$build/AppDir/PelorinWebBuilder.png" "$root/docs/program-icon.png"
  # The grid's marks and the tip of the dictionary, on a copy that lacks the dictionary and the
  # destination folder; without a run, which would change what is there.
  missing=/tmp/example-library-missing
  rm -rf "$missing"
  cp -r "$root/examples" "$missing"
  rm -r "$missing/dic/dictionary.txt" "$missing/public"
  docs="" pictures "$out/missing" "$missing/sample.plb"
  cp "$out/missing/FrmMain.png" "$root/docs/main-window-missing.png"
  cp "$out/missing/FrmMain.GdValidArguments.tip.png" "$root/docs/grid-tip.png"
  rm -rf "$missing"
  "$root/tools/setup.sh" --pictures
  # The engine arguments that the program passes for the spring magazine under Default.
  (cd "$neutral" && perl "$build/AppDir/engine/sample_engine.pl" 'dic\dictionary.txt' \
    'template\cover.html' 'template\page_spring.html' 'article\spring\spring.txt' \
    'public\spring.html' Default layout.css design.css)
  timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --window-size=960,720 --screenshot="$root/docs/generated-page.png" \
    "file://$neutral/public/spring.html" 2>/dev/null
  rm -rf "$neutral"
  echo "docs/main-window.png docs/main-window-missing.png docs/grid-tip.png" \
    "docs/library-settings.png" \
    "docs/location-settings.png docs/magazine-settings.png docs/layout-editor.png" \
    "docs/version-window.png docs/progress-window.png docs/run-log.png docs/program-icon.png" \
    "docs/generated-page.png"
else
  ls "$out"
fi
