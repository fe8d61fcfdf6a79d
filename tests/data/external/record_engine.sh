# Records its working folder, its script path and its arguments, one a line, in the working folder.
{
  pwd -P
  printf '%s\n' "$0"
  for argument in "$@"; do printf '%s\n' "$argument"; done
} > recorded_args.txt
if [ "$1" = -version ]; then echo "sample engine 1.0"; fi
