#!/usr/bin/env bash
# Builds the Debian package build/package/kalvera-update_<version>_<arch>.deb: a build with
# Debian's hardening flags, installed into the package by CPack, with the runtime dependencies
# worked out from the binaries. "package.sh windows" leaves the Windows flasher's zip instead
# (scripts/package-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
if [ "${1:-}" = windows ]; then
  shift
  exec "$root/scripts/package-windows.sh" "$@"
fi
umask 022
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS; NDEBUG as in the release build.
export CXXFLAGS="$CXXFLAGS $CPPFLAGS -DNDEBUG"
build=$root/build/package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DKV_TESTS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target kv_package_contents "$@"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/*.deb
