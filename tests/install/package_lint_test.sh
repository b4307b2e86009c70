#!/usr/bin/env bash
# The Debian package of this build through lintian: no error and no warning
# (its informational tags are printed). Exit 77 (skipped) without lintian or
# dpkg-deb.
# Usage: package_lint_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v lintian >/dev/null || { echo "lintian is not installed"; exit 77; }
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/zampackage.XXXXXX")
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$out" >"$out/cpack.log" 2>&1) ||
  { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/share/doc/zam/copyright ./usr/share/doc/zam/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; exit 1; }
done
lintian --display-info --pedantic --fail-on error,warning "$deb"
