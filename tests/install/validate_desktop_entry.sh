#!/usr/bin/env bash
# The desktop entry through desktop-file-validate: any message fails.
# Exit 77 (skipped) when desktop-file-utils is not installed.
set -uo pipefail
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
messages=$(desktop-file-validate "$1" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$messages" ]; then
  echo "$messages"
  exit 1
fi
exit 0
