#!/usr/bin/env bash
# scripts/in-data-home, which the run-* scripts start every program through:
# the data directory an installed zamn would use, made private on first use,
# a ZAM.CNF put in when there is none, a ZAM_HOME of the user's left as it
# is, the files an older ./run-zamn left beside the programs named and left
# alone; and the real zam-convert through it writes where zamn looks.
# Usage: data_home_test.sh SOURCE_DIR ZAM_CONVERT FIXTURES_DIR
set -euo pipefail
script=$(cd "$1" && pwd)/scripts/in-data-home
convert=$2 fixtures=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/zamhome.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
check() { # check WHAT COMMAND...: reports WHAT when COMMAND fails
  local what=$1
  shift
  "$@" || { echo "FAIL: $what"; fail=1; }
}
not() { ! "$@"; }

# A build tree's bin/ with the build's ZAM.CNF, and the pristine default.
bin=$work/bin
mkdir -p "$bin"
printf 'beside' >"$bin/ZAM.CNF"
printf 'default' >"$work/default.cnf"

# run NAME ENV... -- : the script with a clean environment plus ENV, printing
# the ZAM_HOME it hands on; out and err kept in $work/NAME.out/.err.
run() {
  local name=$1
  shift
  env -i PATH="$PATH" "$@" "$script" "$work/default.cnf" "$bin" \
    sh -c 'printf "%s" "$ZAM_HOME"' >"$work/$name.out" 2>"$work/$name.err"
}

# HOME only: ~/.local/share/zam, made private, with the ZAM.CNF beside the programs.
run home HOME="$work/h1"
check "the data directory is ~/.local/share/zam" test "$(cat "$work/home.out")" = "$work/h1/.local/share/zam"
check "it is made private" test "$(stat -c %a "$work/h1/.local/share/zam")" = 700
check "it gets the ZAM.CNF beside the programs" test "$(cat "$work/h1/.local/share/zam/ZAM.CNF")" = beside
check "nothing to say without files left behind" test ! -s "$work/home.err"

# An absolute XDG_DATA_HOME is used; a relative one is ignored.
run xdg HOME="$work/h2" XDG_DATA_HOME="$work/xdg"
check "XDG_DATA_HOME/zam" test "$(cat "$work/xdg.out")" = "$work/xdg/zam"
run relative HOME="$work/h3" XDG_DATA_HOME=relative/path
check "a relative XDG_DATA_HOME is ignored" test "$(cat "$work/relative.out")" = "$work/h3/.local/share/zam"

# No ZAM.CNF beside the programs: the pristine default.
mv "$bin/ZAM.CNF" "$work/beside.cnf"
run pristine HOME="$work/h4"
check "without one beside the programs, the default" \
  test "$(cat "$work/h4/.local/share/zam/ZAM.CNF")" = default
mv "$work/beside.cnf" "$bin/ZAM.CNF"

# ZAM_HOME of the user's: its own zam.cnf (any case) stays, nothing is made.
mkdir -p "$work/own"
printf 'mine' >"$work/own/zam.cnf"
run own HOME="$work/h5" ZAM_HOME="$work/own"
check "ZAM_HOME is handed on" test "$(cat "$work/own.out")" = "$work/own"
check "its zam.cnf is kept, no second one" test "$(ls "$work/own")" = zam.cnf
check "no XDG directory is made beside it" test ! -e "$work/h5"
run missing HOME="$work/h6" ZAM_HOME="$work/nowhere"
check "a ZAM_HOME that is not there is left for the program to report" test ! -e "$work/nowhere"

# HOME unset and nothing else: refused, with the reason.
check "without HOME it is refused" not run nohome
check "and says why" grep -q "HOME is not set" "$work/nohome.err"

# Files an older ./run-zamn kept beside the programs: named with the command
# that moves them, and not moved; the ones the data directory has already
# are not named.
printf 'r' >"$bin/FRIENDS.DIR"
printf 'r' >"$bin/home.dir"
printf 'l' >"$bin/ZAM.LOG"
ln -s /dev/null "$bin/COM1"
mkdir -p "$work/h7/.local/share/zam"
printf 'r' >"$work/h7/.local/share/zam/HOME.DIR"
run left HOME="$work/h7"
check "the files left behind are named with a mv into the data directory" grep -qxF \
  "  mv -n $bin/FRIENDS.DIR $bin/ZAM.LOG $bin/COM1 $work/h7/.local/share/zam/" "$work/left.err"
check "a file the data directory has is not named" not grep -q "home.dir" "$work/left.err"
check "nothing is moved" test -f "$bin/FRIENDS.DIR" -a -L "$bin/COM1"
rm "$bin/FRIENDS.DIR" "$bin/home.dir" "$bin/ZAM.LOG" "$bin/COM1"

# The real zam-convert through it: PHONE.DIR goes to the data directory, and
# its hint names the file by the name zamn opens it by there.
mkdir -p "$work/h8"
env -i PATH="$PATH" HOME="$work/h8" "$script" "$work/default.cnf" "$bin" \
  "$convert" "$fixtures/google.vcf" PHONE.DIR 2>"$work/convert.err" || true
check "zam-convert writes PHONE.DIR into the data directory" test -s "$work/h8/.local/share/zam/PHONE.DIR"
check "and says to open it by its name" grep -q "open it with: zamn PHONE$" "$work/convert.err"

if [ $fail -ne 0 ]; then
  for f in "$work"/*.err; do echo "== $f"; cat "$f"; done
fi
exit $fail
