#!/usr/bin/env bash
# One manual page through `mandoc -T lint`: any message at all fails.
# Exit 77 (skipped) when mandoc is not installed.
set -uo pipefail
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
messages=$(mandoc -T lint -W all "$1" 2>&1)
status=$?
if [ -n "$messages" ] || [ $status -ne 0 ]; then
  echo "$messages"
  exit 1
fi
