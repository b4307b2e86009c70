#!/usr/bin/env bash
# A program's --help beside its manual page: both name the same long options
# (.Fl -NAME in the page's SYNOPSIS and OPTIONS; an example may name another
# program's), and each command given, a line the program reads
# on its input (zam-modem's ring commands), is a line of the usage and an
# item of the page (.It Cm COMMAND).
#   usage_matches_page.sh PROGRAM PAGE [COMMAND...]
set -uo pipefail
program=$1 page=$2
shift 2
usage=$("$program" --help) || { echo "$program --help failed"; exit 1; }
status=0
in_usage=$(printf '%s\n' "$usage" | grep -o -e '--[a-z][a-z-]*' | sort -u)
in_page=$(awk '/^\.Sh /{keep = ($2 == "SYNOPSIS" || $2 == "OPTIONS")} keep' "$page" |
          grep -o -e 'Fl -[a-z][a-z-]*' | sed 's/^Fl -/--/' | sort -u)
for option in $(comm -23 <(printf '%s\n' "$in_usage") <(printf '%s\n' "$in_page")); do
  echo "$option is in the usage of $program, not in $page"
  status=1
done
for option in $(comm -13 <(printf '%s\n' "$in_usage") <(printf '%s\n' "$in_page")); do
  echo "$option is in $page, not in the usage of $program"
  status=1
done
for command in "$@"; do
  printf '%s\n' "$usage" | grep -q "^  $command\b" || { echo "the usage lacks: $command"; status=1; }
  grep -q "^\.It Cm $command\b" "$page" || { echo "$page lacks: .It Cm $command"; status=1; }
done
exit $status
