#!/usr/bin/env bash
# One manual page through `mandoc -T lint`: any message fails, except that a
# cross-reference to a page this machine has not installed (socat, ser2net, or
# our own before an install) says nothing about the page itself.
# Exit 77 (skipped) when mandoc is not installed.
set -uo pipefail
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
messages=$(mandoc -T lint -W all "$1" 2>&1 |
           grep -v -e 'referenced manual not found' -e 'mandoc\.db lacks .* entry')
if [ -n "$messages" ]; then
  echo "$messages"
  exit 1
fi
exit 0
