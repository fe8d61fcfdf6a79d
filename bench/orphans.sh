#!/usr/bin/env bash
# What a build that is killed outright (SIGKILL: the out-of-memory killer, `timeout -s KILL`, a
# cancelled CI job) leaves behind. Each try builds a library of four magazines with --jobs 4,
# whose engine sleeps 30 s, kills the program a second later, and counts the engines still
# running and the pages whose lock another build could take while something of their engine
# still runs (a build that would run a second engine on the same page). With --with-child each
# engine also starts a child of its own that sleeps as long.
# Usage: bench/orphans.sh [--with-child] [BUILD] [TRIES]   (BUILD: a build folder, default build)
set -uo pipefail

withChild=0
if [ "${1:-}" = --with-child ]; then
  withChild=1
  shift
fi
build=$(cd "${1:-build}" && pwd)
tries=${2:-10}
work=$(mktemp -d -t pwb-orphans.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The program finds its files beside itself, so it runs from a copy with its own settings.
mkdir -p "$work/program" "$work/lib/magazine"
cp "$build/AppDir/PelorinWebBuilder" "$build/AppDir/English.lng" "$build/AppDir/version.txt" \
  "$work/program/"
printf '[PelorinWebBuilder]\r\nLang=English.lng\r\nPerlPath=/usr/bin/perl\r\nEngine=engine.pl\r\n' \
  > "$work/program/PelorinWebBuilder.ini"
# The marker of the engines' and their children's command lines.
marker="$work/program/engine.pl"
if [ "$withChild" = 1 ]; then
  printf 'if (fork() == 0) { $0 = "%s child"; sleep 30; exit 0; }\nsleep 30;\n' "$marker" \
    > "$work/program/engine.pl"
else
  printf 'sleep 30;\n' > "$work/program/engine.pl"
fi
library="Name=Orphans\r\nDir.Magazine=magazine\\\\\r\nDefault.Dir.Article=article\\\\\r\n"
library+="Default.Dir.Destination=out\\\\\r\nDefault.File.Dictionary=dictionary.txt\r\n"
library+="Default.File.Cover=cover.html\r\nDefault.File.Page=page.html\r\n"
for name in a b c d; do
  library+="File.Magazine=$name.pmg\r\n"
  printf 'File.Article=%s.txt\r\nFile.Destination=%s.html\r\n' "$name" "$name" \
    > "$work/lib/magazine/$name.pmg"
done
printf "$library" > "$work/lib/library.plb"
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"

# The processes whose command line names the marker: the engines (perl with the script), and
# with --with-child their children.
engines() { pgrep -f "^/usr/bin/perl $marker" | wc -l; }
children() { pgrep -f "^$marker child" | wc -l; }

totalRunning=0
totalEngines=0
totalChildren=0
totalUnlocked=0
for ((try = 1; try <= tries; ++try)); do
  (cd "$work/lib" && exec "$work/program/PelorinWebBuilder" --build library.plb --jobs 4) \
    2>/dev/null &
  program=$!
  sleep 1
  running=$(engines)
  kill -KILL "$program"
  wait "$program" 2>/dev/null
  # A death signal is delivered at once; a moment for it all the same.
  sleep 0.3
  left=$(engines)
  leftChildren=$(children)
  unlocked=0
  if [ $((left + leftChildren)) -gt 0 ]; then
    for lock in "$XDG_STATE_HOME"/PelorinWebBuilder/locks/*.lock; do
      flock -n "$lock" true && unlocked=$((unlocked + 1))
    done
  fi
  echo "try $try: engines running $running, left $left, their children left $leftChildren," \
    "pages unlocked meanwhile $unlocked"
  totalRunning=$((totalRunning + running))
  totalEngines=$((totalEngines + left))
  totalChildren=$((totalChildren + leftChildren))
  totalUnlocked=$((totalUnlocked + unlocked))
  # What was left is ended by its id before the next try.
  for pid in $(pgrep -f "$marker"); do kill -KILL "$pid" 2>/dev/null; done
  while [ -n "$(pgrep -f "$marker")" ]; do sleep 0.1; done
done
echo "in $tries tries: engines running at the kill $totalRunning, left after it $totalEngines," \
  "their children left $totalChildren, pages unlocked while something of their engine ran" \
  "$totalUnlocked"
