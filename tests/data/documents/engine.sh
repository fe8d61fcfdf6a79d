# A stand-in engine: appends its working folder's name and its eight arguments, separated by
# "|", as one line to runs.txt in its working folder; fails when the article names "fail".
{
  printf '%s' "$(basename "$(pwd -P)")"
  for argument in "$@"; do printf '|%s' "$argument"; done
  printf '\n'
} >> runs.txt
case "$4" in
  *fail*) echo "engine failed on $4"; exit 1 ;;
esac
exit 0
