#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need (the Windows side
# too: mingw-w64 with posix threads, GoogleTest's sources, wine to run its tests, wixl for its installer) ("fuzz": also clang
# and its libFuzzer runtime, for scripts/fuzz.sh). Idempotent: does nothing when everything is
# there.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev libudev-dev
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev nettle-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation
  dpkg-dev fakeroot file groff-base man-db lintian desktop-file-utils librsvg2-bin
  g++-mingw-w64-x86-64-posix googletest wine wine64 msitools wixl zip
)
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
