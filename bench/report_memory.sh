#!/usr/bin/env bash
# Peak memory (the largest resident set of the process and its children, from /usr/bin/time -v)
# of the command line's build of COUNT magazines whose engine prints SIZE MB each, with JOBS
# engines at once: without a report, and with --report FILE. The floors, measured in the same
# run: xargs -P JOBS running the same engine commands, and the program with an engine that
# prints nothing.
#
#   bench/report_memory.sh [BUILD [COUNT [SIZE [JOBS]]]]   build/, 100, 10, 4 unless told
#
# BUILD is a build folder (its AppDir holds the program); build it as Release for figures.
set -euo pipefail

build=${1:-build}
count=${2:-100}
size=${3:-10}
jobs=${4:-4}
appdir=$(cd "$build/AppDir" && pwd)
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (tools/setup.sh installs it)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$appdir/PelorinWebBuilder" "$appdir/English.lng" "$appdir/version.txt" "$work/"
printf '[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/bin/sh\r\nEngine=engine.sh\r\n' \
  >"$work/PelorinWebBuilder.ini"
noisy="head -c $((size << 20)) /dev/zero | tr '\\0' x"
mkdir -p "$work/lib/magazine"
{
  printf 'Name=Bench\r\nDir.Magazine=magazine\\\r\nDefault.Dir.Article=article\\\r\n'
  printf 'Default.Dir.Destination=out\\\r\nDefault.File.Dictionary=dictionary.txt\r\n'
  printf 'Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n'
  for i in $(seq "$count"); do printf 'File.Magazine=m%d.pmg\r\n' "$i"; done
} >"$work/lib/library.plb"
for i in $(seq "$count"); do
  printf 'Name=M%d\r\nFile.Article=m%d.txt\r\nFile.Destination=m%d.html\r\n' "$i" "$i" "$i" \
    >"$work/lib/magazine/m$i.pmg"
done
export XDG_STATE_HOME="$work/state"

# The peak of a command in MB, its output thrown away.
peak() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk '/Maximum resident set size/ { printf "%.0f", $NF / 1024 }'
}

cd "$work/lib"
echo "$noisy" >"$work/engine.sh"
floor_xargs=$(peak sh -c "seq $count | xargs -P $jobs -I{} sh -c \"$noisy\"")
build_plain=$(peak "$work/PelorinWebBuilder" --build library.plb --jobs "$jobs")
build_report=$(peak "$work/PelorinWebBuilder" --build library.plb --jobs "$jobs" \
  --report "$work/report.jsonl")
lines=$(wc -l <"$work/report.jsonl")
rm -f "$work/report.jsonl"
: >"$work/engine.sh"
floor_quiet=$(peak "$work/PelorinWebBuilder" --build library.plb --jobs "$jobs" \
  --report "$work/report.jsonl")

echo "$count magazines of $size MB output, $jobs jobs; peak resident set in MB:"
printf '  %-50s %6s\n' "floor: xargs -P $jobs over the same engines" "$floor_xargs" \
  "floor: the program, an engine that prints nothing" "$floor_quiet" \
  "--build" "$build_plain" \
  "--build --report FILE ($lines lines)" "$build_report"
