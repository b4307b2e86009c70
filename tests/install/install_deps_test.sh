#!/usr/bin/env bash
# scripts/install-deps on a machine that has none of the packages: apt, dpkg
# and the init system are stand-ins that keep a log, in a mount namespace of
# its own where /usr/sbin (policy-rc.d), the service folders and /run/systemd
# are empty folders, so the machine itself is not touched. Checks that
# the run-* scripts of the programs install only the build set, that ./run-tests
# installs both, that ./run-zamn builds zam-convert too, and that a service a
# package brings is neither started nor left enabled while one that was there
# before is left alone.
# Usage: install_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for a mount namespace"; exit 77; }
unshare --mount --propagation private true 2>/dev/null ||
  { echo "skipped: no mount namespace here"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zamdeps.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
check() { # check WHAT COMMAND...: reports WHAT when COMMAND fails
  local what=$1
  shift
  "$@" || { echo "FAIL: $what"; fail=1; }
}

# The packages' own lists, as in the script.
build_set=$(bash -c "source <(sed -n '/^build_packages=/,/)/p' '$source_dir/scripts/install-deps')
  printf '%s\n' \"\${build_packages[@]}\"")
peers=(clang libclang-rt-dev mandoc tmux ser2net socat baresip-core radicale vdirsyncer curl libvterm-dev libgtest-dev
  lintian)

# The stand-ins. State: $work/installed (one package a line), $work/log.
stubs=$work/stubs
mkdir -p "$stubs"
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/bash
state=$ZAM_FAKE_STATE
case "$1" in
  -W)
    if [ "$2" = "-f=\${Status}" ]; then
      grep -qx "$3" "$state/installed" && printf 'install ok installed'
      exit 0
    fi
    while read -r p; do printf 'ii  %s\n' "$p"; done <"$state/installed" ;;
  -L) cat "$state/files/$2" 2>/dev/null; exit 0 ;;
esac
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/bin/bash
# An install: the package's files go in, then its maintainer script enables
# its service and starts it unless the policy says no, as invoke-rc.d does;
# each install also restarts the service that was there before, as an
# upgrade pulled in would.
state=$ZAM_FAKE_STATE
echo "apt-get $*" >>"$state/log"
[ "$1" = install ] || exit 0
start() {
  local rc=0
  [ -x /usr/sbin/policy-rc.d ] && { /usr/sbin/policy-rc.d "$1" "$2" || rc=$?; }
  if [ $rc -eq 0 ]; then echo "$2 $1" >>"$state/log"; else echo "denied $2 $1" >>"$state/log"; fi
}
for p in "$@"; do
  case "$p" in -* | install) continue ;; esac
  echo "$p" >>"$state/installed"
  [ -f "$state/files/$p" ] || continue
  while read -r path; do
    case "$path" in
      /etc/init.d/*)
        printf '#!/bin/bash\necho "init.d %s $*" >>"%s/log"\n[ "$1" != status ]\n' \
          "${path##*/}" "$state" >"$path"
        chmod +x "$path" ;;
      /lib/systemd/system/*.service)
        touch "/usr$path"
        echo "enabled ${path##*/}" >>"$state/log"
        start "${path##*/}" start ;;
    esac
  done <"$state/files/$p"
done
start olddaemon.service restart
EOF
for tool in systemctl update-rc.d cmake ctest; do
  printf '#!/bin/bash\necho "%s $*" >>"$ZAM_FAKE_STATE/log"\n' "$tool" >"$stubs/$tool"
done
printf '#!/bin/bash\nexit 1\n' >"$stubs/clang++"
chmod +x "$stubs"/*

# A checkout holding only the entry scripts, so nothing real is built or run.
tree=$work/tree
mkdir -p "$tree/scripts"
cp "$source_dir"/run-zam* "$source_dir/run-tests" "$tree/"
cp "$source_dir/scripts/install-deps" "$source_dir/scripts/run-built" "$source_dir/scripts/in-data-home" \
  "$tree/scripts/"

# run SCENARIO SYSTEMD(yes|no) COMMAND...: COMMAND on a fresh machine that has
# only olddaemon (a service of its own), the packages in $INSTALLED and the
# policy in $POLICY, with systemd running or not.
run() {
  local name=$1 systemd=$2
  shift 2
  local state=$work/$name
  mkdir -p "$state/files" "$state/sbin" "$state/init.d" "$state/units" "$state/etc-units" "$state/run"
  printf '%s\n' olddaemon ${INSTALLED:-} >"$state/installed"
  printf '/lib/systemd/system/olddaemon.service\n/etc/init.d/olddaemon\n' >"$state/files/olddaemon"
  printf '/lib/systemd/system/ser2net.service\n/etc/init.d/ser2net\n/usr/sbin/ser2net\n' \
    >"$state/files/ser2net"
  printf '/lib/systemd/system/radicale.service\n/etc/init.d/radicale\n' >"$state/files/radicale"
  : >"$state/log"
  touch "$state/units/olddaemon.service"
  printf '#!/bin/bash\necho "init.d olddaemon $*" >>"%s/log"\n' "$state" >"$state/init.d/olddaemon"
  chmod +x "$state/init.d/olddaemon"
  [ "$systemd" = yes ] && mkdir -p "$state/run/system"
  if [ -n "${POLICY:-}" ]; then
    printf '%s\n' "$POLICY" >"$state/sbin/policy-rc.d"
    chmod +x "$state/sbin/policy-rc.d"
  fi
  # A namespace for each run, so that its folders are gone with it.
  PATH="$stubs:$PATH" ZAM_FAKE_STATE=$state ZAM_HOME=$work \
    unshare --mount --propagation private bash -c '
      state=$1
      shift
      mount --bind "$state/sbin" /usr/sbin
      mount --bind "$state/units" /usr/lib/systemd/system
      mount --bind "$state/etc-units" /etc/systemd/system
      mount --bind "$state/init.d" /etc/init.d
      mount --bind "$state/run" /run/systemd
      "$@"' run "$state" "$@" </dev/null >"$state/out" 2>&1 || true
}
installs() { grep -q "^apt-get install .* $2\( \|$\)" "$work/$1/log"; }
logged() { grep -qx -- "$2" "$work/$1/log"; }
not() { ! "$@"; }

# ./run-zamn, ./run-zamc and the stand-in's and zam-convert's: the build set
# and nothing else.
for program in run-zamn run-zamc run-zam-modem run-zam-convert; do
  run "$program" no "$tree/$program"
  for p in $build_set; do check "$program installs $p" installs "$program" "$p"; done
  for p in "${peers[@]}"; do check "$program leaves $p out" not installs "$program" "$p"; done
done

# ./run-zamn builds every program the README has it build.
for target in zamn zam-modem zam-convert; do
  check "run-zamn builds $target" grep -q "^cmake --build .*--target .*\b$target\b" "$work/run-zamn/log"
done

# ./run-tests without systemd: both sets; ser2net and radicale are not started
# and are disabled; olddaemon is restarted as usual and otherwise left alone.
run tests no "$tree/run-tests"
for p in $build_set "${peers[@]}"; do check "run-tests installs $p" installs tests "$p"; done
check "ser2net is not started" logged tests "denied start ser2net.service"
check "radicale is not started" logged tests "denied start radicale.service"
check "olddaemon is restarted as before" logged tests "restart olddaemon.service"
check "ser2net's runlevel links are turned off" logged tests "update-rc.d ser2net disable"
check "radicale's runlevel links are turned off" logged tests "update-rc.d radicale disable"
check "ser2net's unit is disabled" grep -q "^systemctl disable .*ser2net.service" "$work/tests/log"
check "nothing is done to olddaemon" not grep -q "olddaemon.* disable\|disable.*olddaemon\|olddaemon stop" "$work/tests/log"
check "the policy is gone afterwards" test ! -e "$work/tests/sbin/policy-rc.d"

# With systemd running: disabled and stopped through systemctl.
run systemd yes "$tree/scripts/install-deps" --tests
check "with systemd, ser2net is disabled and stopped" \
  grep -q "^systemctl disable --now .*ser2net.service" "$work/systemd/log"
check "with systemd, nothing is done to olddaemon" not grep -q "olddaemon.* disable\|disable.*olddaemon" "$work/systemd/log"

# A policy the machine has (a container's that forbids every start) stays as
# it was, and the new services are still turned off.
POLICY=$'#!/bin/sh\nexit 101' run own-policy no "$tree/scripts/install-deps" --tests
check "the machine's policy is kept" test "$(cat "$work/own-policy/sbin/policy-rc.d")" = $'#!/bin/sh\nexit 101'
check "ser2net is disabled under the machine's policy" logged own-policy "update-rc.d ser2net disable"

# A policy of ours left behind by a killed run is removed.
POLICY=$'#!/bin/sh\n# written by zam\'s scripts/install-deps while it installs\nexit 101' \
  run stale no "$tree/scripts/install-deps"
check "a policy left behind by a killed run is removed" test ! -e "$work/stale/sbin/policy-rc.d"

# Everything there already: apt is not called.
INSTALLED=$build_set run complete no "$tree/scripts/install-deps"
check "with everything there, apt is not called" not grep -q apt-get "$work/complete/log"

if [ $fail -ne 0 ]; then
  for f in "$work"/*/log; do echo "== $f"; cat "$f"; done
  for f in "$work"/*/out; do echo "== $f"; cat "$f"; done
fi
exit $fail
