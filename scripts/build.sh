#!/usr/bin/env bash
# Configures and builds into build/<kind> (kind: release, test, tsan, windows). "windows"
# cross-builds the flasher and the layers under it for 64-bit Windows with mingw-w64; its tests
# run under wine (ctest in build/windows).
set -euo pipefail
kind=${1:-release}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$kind" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF) ;;
  test)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DKV_TSAN=ON) ;;
  windows) flags=(-DCMAKE_BUILD_TYPE=Release
                  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake") ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${flags[@]}" >/dev/null
shift || true
cmake --build "$root/build/$kind" "$@"
