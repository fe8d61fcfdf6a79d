#!/bin/sh
# Records its arguments, one a line, and the size of the file it was given, beside itself.
record="$(dirname "$0")/editor_record.txt"
{
  printf '%s\n' "$@"
  wc -c < "$1"
} > "$record.part"
mv "$record.part" "$record"
