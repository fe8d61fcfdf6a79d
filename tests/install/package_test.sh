#!/bin/bash
# Builds the Debian package as the README does, in a build folder of its own, checks its files and
# hardening, validates what the desktop reads from it, and builds the example library with the
# program unpacked from it.
# Usage: package_test.sh SOURCE_FOLDER PROGRAM_FOLDER (the program folder below /usr).
set -euo pipefail
sources=$1
appdir=/usr/$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The distribution's own hardening, whatever the caller's environment asks for.
unset DEB_BUILD_MAINT_OPTIONS
{ cmake -S "$sources" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DPWB_TESTS=OFF -DPWB_WERROR=ON &&
  cmake --build "$work/build" -j"$(nproc)" --target package; } >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "package build"; }
debs=("$work"/build/pelorinwebbuilder_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || fail "no package named pelorinwebbuilder_<version>_<arch>.deb"
deb=${debs[0]}

# The hardening tags are only informational, which lintian does not show unless asked.
status=0
lintian --display-info --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reports errors"
grep -q ': hardening-' "$work/lintian.log" && fail "lintian finds the program not hardened"
dpkg-deb -c "$deb" >"$work/contents"
# Paths without the leading "." and folders' trailing "/".
awk '{print $6}' "$work/contents" | sed -e 's|^\.||' -e 's|/$||' | sort >"$work/files"
id=io.github.pelorin.PelorinWebBuilder
required=(
  "$appdir/PelorinWebBuilder" "$appdir/PelorinWebBuilder.ini" "$appdir/English.lng"
  "$appdir/Japanese.lng" "$appdir/version.txt" "$appdir/layout_skelton.css"
  "$appdir/PelorinWebBuilder.png" "$appdir/doc/manual.html" "$appdir/engine/engine.ini"
  "$appdir/engine/sample_engine.pl" /usr/bin/PelorinWebBuilder
  "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/mime/packages/$id.xml" /usr/share/man/man1/PelorinWebBuilder.1.gz
  /usr/share/doc/pelorinwebbuilder/copyright /usr/share/doc/pelorinwebbuilder/changelog.gz
  /usr/share/pelorinwebbuilder/examples/sample.plb
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  /usr/share/icons/hicolor/scalable/mimetypes/application-x-pelorinlibrary.svg)
for size in 16 32 48 64 128 256; do
  required+=("/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    "/usr/share/icons/hicolor/${size}x$size/mimetypes/application-x-pelorinlibrary.png")
done
required+=(/etc/PelorinWebBuilder/PelorinWebBuilder.ini)
for file in "${required[@]}"; do grep -qxF "$file" "$work/files" || fail "missing $file"; done
# The settings for every user are a conffile, which dpkg keeps over an upgrade.
dpkg-deb -I "$deb" conffiles | grep -qxF /etc/PelorinWebBuilder/PelorinWebBuilder.ini ||
  fail "the settings in /etc are no conffile"
# Everything else lies in /usr, nothing in /usr/local, and no test or tool program came along.
grep -v -e '^/usr$' -e '^/usr/' -e '^/etc$' -e '^/etc/PelorinWebBuilder' -e '^$' "$work/files" &&
  fail "files outside /usr"
grep -e '^/usr/local' -e '_tests$' -e '_bench$' -e 'pwb_' -e '/\.git' "$work/files" &&
  fail "stray files"
grep -q "^lrwxrwxrwx .* \./usr/bin/PelorinWebBuilder -> \.\./" "$work/contents" ||
  fail "/usr/bin/PelorinWebBuilder is no relative link"
grep -q "^-rwxr-xr-x .* \.$appdir/engine/sample_engine.pl$" "$work/contents" ||
  fail "the engine lost its run bit"
for dependency in perl xdg-utils shared-mime-info desktop-file-utils fonts-ipafont-gothic \
  fonts-dejavu-core qt6-translations-l10n libqt6widgets6 libxxhash0; do
  dpkg-deb -f "$deb" Depends | grep -q "$dependency" || fail "no dependency on $dependency"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
file -L "$root$appdir/PelorinWebBuilder" | grep -q "stripped" &&
  ! file -L "$root$appdir/PelorinWebBuilder" | grep -q "not stripped" || fail "not stripped"
# Lintian has no tag for the stack protector.
readelf -W --dyn-syms "$root$appdir/PelorinWebBuilder" >"$work/symbols"
grep -q ' __stack_chk_fail@' "$work/symbols" || fail "no stack protector"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "launcher"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/$id.xml" "$work/mime/packages/"
XDG_DATA_HOME=$work update-mime-database "$work/mime" >"$work/mime.log" 2>&1 && [ ! -s "$work/mime.log" ] ||
  { cat "$work/mime.log"; fail "MIME package"; }
for type in pelorinlibrary pelorinmagazine wenmoorscript; do
  grep -q "^application/x-$type text/plain$" "$work/mime/subclasses" || fail "subclass of $type"
done
grep -q '<glob pattern="\*\.pmg"/>' "$work/mime/packages/$id.xml" || fail "no magazine type"

# The installed program finds its files beside itself through the link; the user's and the
# system's folders are empty ones, so that a copy installed on this machine plays no part.
examples=$root/usr/share/pelorinwebbuilder/examples
folders=(HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
  XDG_STATE_HOME="$work/home/state" XDG_DATA_DIRS="$work/system/data"
  XDG_CONFIG_DIRS="$work/system/config" PWB_SYSTEM_CONFIG_DIR="$root/etc/PelorinWebBuilder")
program() { env "${folders[@]}" "$root/usr/bin/PelorinWebBuilder" "$@"; }
program --build "$examples/sample.plb" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "--build of the example library"; }
ls "$examples"/public/*.html >/dev/null 2>&1 || fail "no pages built"

# The manual page describes every option that --help names.
program --help >"$work/help" || fail "--help"
zcat "$root/usr/share/man/man1/PelorinWebBuilder.1.gz" | sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' \
  >"$work/manual"
options() { grep -oE -- '(^|[ ,("])--?[a-z]+' "$1" | grep -oE -- '--?[a-z]+' | sort -u; }
undescribed=$(comm -23 <(options "$work/help") <(options "$work/manual"))
[ -z "$undescribed" ] || fail "the manual page lacks" $undescribed

# A Japanese desktop gets the Japanese interface, unless the settings in /etc choose another.
help() { env "${folders[@]}" LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8 "$root/usr/bin/PelorinWebBuilder" --help 2>&1; }
help | grep -q '^Usage:' && fail "--help is in English on a Japanese desktop"
sed -i 's/^;Lang=$/Lang=English.lng/' "$root/etc/PelorinWebBuilder/PelorinWebBuilder.ini"
help | grep -q '^Usage:' || fail "--help does not follow Lang in /etc"
echo "package $(basename "$deb"): $(wc -l <"$work/files") entries"
