#!/usr/bin/env bash
# Leaves build/package-windows/kalvera-flash-<version>-windows-x64.zip: the statically linked
# kalvera-flash.exe (cross-built with mingw-w64, stripped), a README for Windows and the licence
# text, in CR LF as Windows editors expect.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/package-windows
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target kalvera-flash "$@"
version=$(sed -n 's/^project(KalveraUpdate VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=kalvera-flash-$version-windows-x64
stage=$build/$name
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/kalvera-flash.exe" "$build/kalvera-flash.exe"
sed 's/$/\r/' "$root/packaging/windows/README.txt" > "$stage/README.txt"
sed -n '/^License:/,$p' "$root/packaging/copyright" | sed 's/^License: *//; s/^ //; s/$/\r/' \
  > "$stage/LICENSE.txt"
(cd "$build" && zip -qr "$name.zip" "$name")
ls "$build/$name.zip"
