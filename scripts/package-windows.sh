#!/usr/bin/env bash
# Leaves in build/package-windows the Windows programs, cross-built with mingw-w64, statically
# linked and stripped: kalvera-update.exe (the window, once it is part of the build),
# kalvera-flash.exe and kalvera-remote.exe, with a README for Windows and the licence text in CR
# LF as Windows editors expect,
#   kalvera-update-<version>-windows-x64.zip   the folder to copy anywhere, and
#   kalvera-update-<version>-x64.msi           the installer (scripts/make-msi.sh): Program
#                                              Files, a Start-menu shortcut to the window.
# "--from BUILD_DIR" takes the programs from a Windows build already made (scripts/test.sh passes
# build/windows); other arguments go to the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/package-windows
build=$out
if [ "${1:-}" = --from ]; then
  build=$(cd "$2" && pwd)
  shift 2
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
fi
programs=(kalvera-flash kalvera-remote)
cmake --build "$build" --target help | grep -q '^kalvera-update:' && programs=(kalvera-update "${programs[@]}")
cmake --build "$build" --target "${programs[@]}" "$@" >/dev/null
version=$(sed -n 's/^project(KalveraUpdate VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=kalvera-update-$version-windows-x64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip" "$out/kalvera-update-$version-x64.msi"
mkdir -p "$stage"
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/$program.exe"
done
sed 's/$/\r/' "$root/packaging/windows/README.txt" > "$stage/README.txt"
sed -n '/^License:/,$p' "$root/packaging/copyright" | sed 's/^License: *//; s/^ //; s/$/\r/' \
  > "$stage/LICENSE.txt"
(cd "$out" && zip -qr "$name.zip" "$name")
ls "$out/$name.zip"

if [ ! -f "$stage/kalvera-update.exe" ]; then
  echo "no installer: the build has no kalvera-update.exe yet" >&2
  exit 0
fi
"$root/scripts/make-msi.sh" "$stage" "$version" "$out/kalvera-update-$version-x64.msi"
ls "$out/kalvera-update-$version-x64.msi"
