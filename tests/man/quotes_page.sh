#!/usr/bin/env bash
# One manual page as mandoc sets it: every opening double quote is closed
# before the next opens (a .Dq left open runs into the words after it:
# "mobile, "work, ...). Exit 77 (skipped) when mandoc is not installed.
set -uo pipefail
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
text=$(mandoc -T utf8 "$1") || exit 1
quotes=$(printf '%s' "$text" | grep -o -e '“' -e '”' | tr -d '\n')
depth=0
while [ -n "$quotes" ]; do
  case "$quotes" in
    “*) depth=$((depth + 1)); quotes=${quotes#“} ;;
    ”*) depth=$((depth - 1)); quotes=${quotes#”} ;;
  esac
  if [ "$depth" -lt 0 ] || [ "$depth" -gt 1 ]; then
    echo "quotes nest or close unopened in $1:"
    printf '%s\n' "$text" | grep -n -e '“[^”]*“' | head -5
    exit 1
  fi
done
[ "$depth" -eq 0 ] || { echo "a quote is not closed in $1"; exit 1; }
exit 0
