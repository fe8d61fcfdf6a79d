#!/usr/bin/env bash
# Builds the program and writes a PNG of every window, and of every menu of the main window, as
# the user sees them after start-up, into the given folder (default: build/screenshots).
# Usage: tools/screenshots.sh [folder] [build folder] [library file to open]
#        tools/screenshots.sh --docs [build folder]
# --docs retakes the pictures of docs/ on copies, so that no path of this machine's own folders
# shows in them: in a mount namespace of its own (unshare, as the user) where /opt and /srv are
# empty, the program runs from /opt/PelorinWebBuilder and builds a copy of the example library
# in /srv/magazines once for the run log. It takes the main window (also on
# a copy that lacks the dictionary and the destination folder), the three settings dialogs, the
# layout editor, the version window, the progress window and the run log, the program's icon,
# and the spring magazine's page in headless Chromium (which tools/setup.sh --pictures installs),
# and the main window once more under a dark palette.
# PWB_SCREENSHOTS_PALETTE=dark takes the pictures under a dark palette, as a dark desktop theme
# gives it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# Everything the pictures are taken on: the user's configuration (the program remembers the
# libraries it opens there, so a fresh one leaves the user's list alone) and, for --docs, the
# copies of the program and the library.
if [ "${1:-}" = "--docs" ] && [ -z "${PWB_PICTURES_APART:-}" ]; then
  # The browser for the picture of a built page.
  "$root/tools/setup.sh" --pictures
  # The pictures show the program and the libraries in folders of their own, never this
  # machine's: the rest runs in a mount namespace where /srv and /opt are empty.
  case "$root/" in
    /srv/* | /opt/*)
      echo "tools/screenshots.sh --docs runs from a checkout outside /srv and /opt" >&2
      exit 2
      ;;
  esac
  exec unshare --mount --map-root-user env PWB_PICTURES_APART=1 "$0" "$@"
fi
if [ -n "${PWB_PICTURES_APART:-}" ]; then
  mount -t tmpfs tmpfs /srv
  mount -t tmpfs tmpfs /opt
  work=/srv
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/pictures-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
config="$work/config"
docs=""
if [ "${1:-}" = "--docs" ]; then
  docs=yes
  shift
  neutral="$work/magazines/example-library"
  mkdir -p "$work/magazines"
  cp -r "$root/examples" "$neutral"
  set -- "$root/build/docs-screenshots" "${1:-}" "$neutral/sample.plb"
fi
out=$(realpath -m "${1:-$root/build/screenshots}")
build=$(realpath -m "${2:-$root/build}")

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target PelorinWebBuilder pwb_dist pwb_screenshots -j"$(nproc)" >/dev/null
program="$build/AppDir"
if [ -n "$docs" ]; then
  program=/opt/PelorinWebBuilder
  cp -r "$build/AppDir" "$program"
fi
# Pictures of the program into the folder, with the library given, if any.
pictures() {
  mkdir -p "$1" "$config"
  rm -f "$1"/*.png
  XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen env ${docs:+PWB_SCREENSHOTS_RUN=1} \
    timeout 60 "$build/tools/screenshots/pwb_screenshots" "$1" "$program/PelorinWebBuilder" ${2:+"$2"}
}
pictures "$out" "${3:-}"
if [ -n "$docs" ]; then
  cp "$out/FrmMain.png" "$root/docs/main-window.png"
  cp "$out/FrmMain.main_menu_file.png" "$root/docs/file-menu.png"
  cp "$out/FrmMain.main_menu_library.png" "$root/docs/library-menu.png"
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
  missing="$work/magazines/example-library-missing"
  cp -r "$root/examples" "$missing"
  rm -r "$missing/dic/dictionary.txt" "$missing/public"
  docs="" pictures "$out/missing" "$missing/sample.plb"
  cp "$out/missing/FrmMain.png" "$root/docs/main-window-missing.png"
  cp "$out/missing/FrmMain.GdValidArguments.tip.png" "$root/docs/grid-tip.png"
  # A library that New library makes in an empty folder, as it shows at once.
  mkdir "$work/magazines/my-library"
  export PWB_SCREENSHOTS_NEW="$work/magazines/my-library/my-library.plb"
  docs="" pictures "$out/new"
  unset PWB_SCREENSHOTS_NEW
  cp "$out/new/FrmMain.png" "$root/docs/new-library.png"
  # The main window under a dark palette, without a run.
  docs="" PWB_SCREENSHOTS_PALETTE=dark pictures "$out/dark" "$neutral/sample.plb"
  cp "$out/dark/FrmMain.png" "$root/docs/main-window-dark.png"
  # The engine arguments that the program passes for the spring magazine under Default.
  (cd "$neutral" && perl "$build/AppDir/engine/sample_engine.pl" 'dic\dictionary.txt' \
    'template\cover.html' 'template\page_spring.html' 'article\spring\spring.txt' \
    'public\spring.html' Default layout.css design.css)
  # Chromium refuses to start as root without its sandbox switched off; users run it sandboxed.
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  timeout 60 chromium --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/chromium" --hide-scrollbars \
    --window-size=960,720 --screenshot="$root/docs/generated-page.png" \
    "file://$neutral/public/spring.html" 2>/dev/null
  echo "docs/main-window.png docs/main-window-missing.png docs/main-window-dark.png" \
    "docs/grid-tip.png docs/new-library.png" \
    "docs/library-settings.png" \
    "docs/location-settings.png docs/magazine-settings.png docs/layout-editor.png" \
    "docs/version-window.png docs/progress-window.png docs/run-log.png docs/program-icon.png" \
    "docs/generated-page.png"
else
  ls "$out"
fi
