#!/usr/bin/env bash
# Packages the programs of the Windows build (build/windows, made by "scripts/build.sh windows")
# and checks the installer as a user would meet it, under wine in a fresh prefix: a quiet install
# puts the three programs, the README and the licence under Program Files\Kalvera Update and a
# Start-menu shortcut to the window with the program's icon; the installed programs run; a quiet
# uninstall removes all of it; a newer version replaces it. The zip holds the same files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/package-windows.sh" --from "$root/build/windows" -j2 >/dev/null
version=$(sed -n 's/^project(KalveraUpdate VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
out=$root/build/package-windows
msi=kalvera-update-$version-x64.msi
fail() { echo "windows package: $*" >&2; exit 1; }

files="LICENSE.txt README.txt kalvera-flash.exe kalvera-remote.exe kalvera-update.exe"
listed=$(unzip -Z1 "$out/kalvera-update-$version-windows-x64.zip" | sed -n 's|^[^/]*/\(.\)|\1|p' | sort | xargs)
[ "$listed" = "$files" ] || fail "the zip holds '$listed', not '$files'"
[ -f "$out/$msi" ] || fail "no installer $msi"

prefix=$out/wine
[ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
rm -rf "$prefix"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
wine() { (cd "$out" && "$root/scripts/wine-run.sh" "$prefix" "$@" </dev/null); }
folder=$prefix/drive_c/Program\ Files/Kalvera\ Update
shortcuts() { find "$prefix/drive_c" -path '*/Start Menu/Programs/Kalvera Update.lnk'; }

wine msiexec /i "$msi" /qn || fail "msiexec /i failed ($?)"
for file in $files; do [ -f "$folder/$file" ] || fail "not installed: $file"; done
link=$(shortcuts)
[ -n "$link" ] || fail "no Start-menu shortcut"
strings -a "$link" | grep -q 'Kalvera Update\\kalvera-update.exe' || fail "the shortcut does not start kalvera-update.exe"
icon=$(strings -a -el "$link" | sed -n 's/^.*\(C:\\windows\\Installer\\.*\)$/\1/p' | head -n 1)
[ -n "$icon" ] && file "$prefix/drive_c/$(echo "${icon#C:\\}" | tr '\\' /)" | grep -q 'icon resource' ||
  fail "the shortcut has no icon ($icon)"
[ "$(wine "C:\\Program Files\\Kalvera Update\\kalvera-flash.exe" --version | tr -d '\r')" = \
  "kalvera-flash $version" ] || fail "the installed kalvera-flash.exe does not run"
wine "C:\\Program Files\\Kalvera Update\\kalvera-remote.exe" --help | grep -q WM_COPYDATA ||
  fail "the installed kalvera-remote.exe does not run"

wine msiexec /x "$msi" /qn || fail "msiexec /x failed ($?)"
[ ! -e "$folder" ] || fail "left after the uninstall: $(ls "$folder" | xargs)"
[ -z "$(shortcuts)" ] || fail "the shortcut is left after the uninstall"

# A version that changes only the fourth part replaces the installed one (one entry in the list
# of installed programs): Windows Installer compares three parts.
newer=${version%.*}.$((${version##*.} + 1))
"$root/scripts/make-msi.sh" "$out/kalvera-update-$version-windows-x64" "$newer" "$out/upgrade.msi"
wine msiexec /i "$msi" /qn || fail "msiexec /i failed ($?)"
wine msiexec /i upgrade.msi /qn || fail "the newer version does not install over the older ($?)"
versions=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
  tr -d '\r' | grep -A3 'DisplayName *REG_SZ *Kalvera Update' | sed -n 's/.*DisplayVersion *REG_SZ *//p' | xargs)
[ "$versions" = "$newer" ] || fail "installed after the upgrade: '$versions', not '$newer'"
echo "windows package checks passed: $msi"
