#!/usr/bin/env bash
# The install tree: `cmake --install` into a temporary prefix holds exactly the
# listed files with their modes, and the installed dialer, started by a user
# with an empty home, makes its data directory with the default copied in.
# Usage: install_tree_test.sh BUILD_DIR MODE:PATH...
set -euo pipefail
build=$1
shift
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zaminstall.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail=0

cmake --install "$build" --prefix "$prefix/usr" >/dev/null

expected=$(for entry in "$@"; do echo "${entry#*:}"; done | sort)
found=$(cd "$prefix/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$expected" != "$found" ]; then
  echo "installed files differ from the list:"
  diff <(echo "$expected") <(echo "$found") || true
  fail=1
fi
# Each program built beside the others is installed, with its manual page.
for program in "$build"/bin/*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  name=$(basename "$program")
  [ -e "$prefix/usr/bin/$name" ] || { echo "$name built but not installed"; fail=1; }
  [ -e "$prefix/usr/share/man/man1/$name.1.gz" ] || [ -e "$prefix/usr/share/man/man1/$name.1" ] ||
    { echo "$name built but its manual page not installed"; fail=1; }
done
for entry in "$@"; do
  mode=${entry%%:*}
  path=${entry#*:}
  [ -e "$prefix/usr/$path" ] || continue
  actual=$(stat -c %a "$prefix/usr/$path")
  if [ "$actual" != "$mode" ]; then
    echo "$path: mode $actual, expected $mode"
    fail=1
  fi
done
for dir in $(cd "$prefix/usr" && find . -type d); do
  actual=$(stat -c %a "$prefix/usr/$dir")
  [ "$actual" = 755 ] || { echo "directory $dir: mode $actual, expected 755"; fail=1; }
done

# Without a terminal the dialer stops (status 1), but only after it has
# settled where its files live.
mkdir "$prefix/home"
status=0
env -u ZAM_HOME -u XDG_DATA_HOME HOME="$prefix/home" "$prefix/usr/bin/zamn" </dev/null >/dev/null 2>&1 || status=$?
copy="$prefix/home/.local/share/zam/ZAM.CNF"
if ! cmp -s "$copy" "$prefix/usr/share/zam/ZAM.CNF"; then
  echo "the installed dialer did not copy its default to $copy (status $status)"
  fail=1
fi
if [ -e "$prefix/usr/bin/ZAM.CNF" ]; then
  echo "the installed dialer wrote beside itself"
  fail=1
fi
exit $fail
