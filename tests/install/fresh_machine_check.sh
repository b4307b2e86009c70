#!/usr/bin/env bash
# By hand, as root, with the Debian archive reachable: scripts/install-deps
# with the real packages on a copy of this machine from which ser2net,
# radicale and the other test peers are purged (an overlay of / in a mount
# namespace of its own, thrown away at the end; the machine is not touched).
#   1. the build set (./run-zamn, ./run-zamc) installs none of the peers;
#   2. the tests' set installs them, starts neither ser2net nor radicale and
#      leaves both disabled, and nothing listens on 2000, 2001, 3000.
# Usage: tests/install/fresh_machine_check.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root"; exit 2; }
if [ -z "${ZAM_FRESH_NAMESPACE:-}" ]; then
  exec env ZAM_FRESH_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
layer=$(mktemp -d "${TMPDIR:-/tmp}/zamfresh.XXXXXX")
trap 'umount -R "$layer" 2>/dev/null; rm -rf "$layer"' EXIT
mount -t tmpfs tmpfs "$layer"
mkdir "$layer/upper" "$layer/work" "$layer/root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$layer/root"
root=$layer/root
mount --bind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/run"
mkdir -p "$root/src"
mount --bind "$source_dir" "$root/src"
mount -o remount,bind,ro "$root/src"

chroot "$root" /bin/bash -euo pipefail -c '
  peers="ser2net socat radicale xandikos vdirsyncer baresip-core tmux mandoc lintian"
  rm -f /usr/sbin/policy-rc.d # a container policy would hide what ours does
  dpkg --purge $peers libcsv-dev >/dev/null 2>&1
  installed() { dpkg-query -W -f="\${Status}" "$1" 2>/dev/null | grep -q "install ok installed"; }
  fail=0
  /src/scripts/install-deps >/tmp/build-set.log 2>&1 || { cat /tmp/build-set.log; fail=1; }
  installed libcsv-dev || { echo "FAIL: the build set did not install libcsv-dev"; fail=1; }
  for p in $peers; do
    if installed "$p"; then echo "FAIL: the build set installed $p"; fail=1; fi
  done
  /src/scripts/install-deps --tests >/tmp/tests-set.log 2>&1 || { cat /tmp/tests-set.log; fail=1; }
  for p in $peers; do
    installed "$p" || { echo "FAIL: the tests set did not install $p"; fail=1; }
  done
  grep -q "policy-rc.d denied execution of start" /tmp/tests-set.log ||
    { echo "FAIL: the new services were not held back"; fail=1; }
  [ "$(systemctl is-enabled radicale 2>/dev/null)" != enabled ] ||
    { echo "FAIL: radicale is enabled"; fail=1; }
  [ ! -e /usr/sbin/policy-rc.d ] || { echo "FAIL: the policy was left behind"; fail=1; }
  bash /src/tests/install/services_left_off.sh no || fail=1
  [ $fail -eq 0 ] && echo "fresh machine: build set without peers, tests set with its services off"
  exit $fail
'
