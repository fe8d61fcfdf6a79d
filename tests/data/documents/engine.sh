# A stand-in engine: appends its working folder's name and its eight arguments, separated by
# "|", as one line to runs.txt in its working folder; fails when the article names "fail". The
# line is written in one go, so that engines side by side never mix their lines.
line=$(basename "$(pwd -P)")
for argument in "$@"; do line="$line|$argument"; done
printf '%s\n' "$line" >> runs.txt
case "$4" in
  *fail*) echo "engine failed on $4"; exit 1 ;;
esac
exit 0
