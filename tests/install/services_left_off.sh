#!/usr/bin/env bash
# After `scripts/install-deps --tests` on a machine that did not have ser2net:
# its service is not enabled and nothing listens where Debian's stock
# configuration would serve the serial ports (2000, 2001, 3000).
# Usage: services_left_off.sh HAD_SER2NET(yes|no)
set -uo pipefail
if [ "$1" = yes ]; then
  echo "ser2net was on this machine before the install: its service is not ours to check"
  exit 0
fi
fail=0
if [ -d /run/systemd/system ] || command -v systemctl >/dev/null; then
  state=$(systemctl is-enabled ser2net 2>/dev/null)
  if [ "$state" = enabled ]; then
    echo "FAIL: ser2net's service was left enabled"
    fail=1
  fi
fi
for f in /etc/rc[2-5].d/S*ser2net; do
  [ -e "$f" ] && { echo "FAIL: ser2net starts at boot ($f)"; fail=1; }
done
# Listening sockets (state 0A) from the kernel's tables, ports in hex.
for port in 2000 2001 3000; do
  hex=$(printf '%04X' "$port")
  if awk -v p=":$hex" 'NR > 1 && $4 == "0A" && substr($2, length($2) - 4) == p { found = 1 }
                       END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
    echo "FAIL: something listens on port $port"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "ser2net installed by the tests' set is disabled and nothing listens on 2000, 2001, 3000"
exit $fail
