#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it, without installing it on this
# machine: lintian reports no errors, the desktop entry is valid, every program has a manual page
# that renders without warnings, and the unpacked programs run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked" "$unpacked.log"' EXIT
# The build's own lines are shown only when it fails: the last line names the package.
if ! "$root/scripts/package.sh" -j2 >"$unpacked.log"; then
  tail -n 40 "$unpacked.log" >&2
  echo "the package was not built" >&2
  exit 1
fi
deb=$(tail -n 1 "$unpacked.log")
echo "package: $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/kalvera-update.desktop"

for program in "$unpacked"/usr/bin/*; do
  page=$unpacked/usr/share/man/man1/$(basename "$program").1.gz
  [ -f "$page" ] || { echo "no manual page for $(basename "$program")" >&2; exit 1; }
  warnings=$(zcat "$page" | groff -ww -man -k -Tutf8 -z 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
done

# No display: the answers come before any window exists.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$unpacked/usr/bin/$1" "${@:2}"; }
version=$(dpkg-deb -f "$deb" Version)
for program in kalvera-update kalvera-flash; do
  [ "$(run $program --version)" = "$program $version" ] ||
    { echo "$program --version does not print the package's version $version" >&2; exit 1; }
done
run kalvera-flash --help >/dev/null
run kalvera-remote --help >/dev/null
echo "package checks passed"
