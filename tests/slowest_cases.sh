#!/bin/sh
# Prints the slowest cases of one or more CTest runs from their console logs (ctest --output-log): the count first,
# then each log's file; a case shows with its time, its name and the folder of the tree whose log holds it.
set -u
count=$1
shift
for log in "$@"; do
  [ -f "$log" ] || continue
  awk -v tree="$(basename "$(dirname "$log")")" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / && match($0, / +[0-9.]+ sec$/) {
      t = substr($0, RSTART, RLENGTH); gsub(/[^0-9.]/, "", t)
      name = substr($0, 1, RSTART - 1)
      sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
      sub(/ \.+ +[^ ].*$/, "", name)
      sub(/  # GetParam\(\).*$/, "", name)
      printf "%10.2f s  %s  (%s)\n", t, name, tree
    }' "$log"
done | sort -rn | head -n "$count"
