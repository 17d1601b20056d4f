#!/usr/bin/env bash
# Builds the Windows installer with wixl from packaging/windows/kalvera-update.wxs:
#   make-msi.sh STAGE VERSION OUTPUT
# STAGE is the folder of the programs, README.txt and LICENSE.txt (scripts/package-windows.sh
# makes it). Windows Installer compares the first three parts of a version only, so every
# installed version below the next third part (2.9.1.x for 2.9.1.0) is replaced.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd) version=$2 output=$3
IFS=. read -r major minor build _ <<<"$version"
# wixl reads every file relative to the working folder (an absolute icon name breaks it).
cd "$(dirname "$stage")"
cp "$root/packaging/windows/kalvera-update.ico" "$(basename "$stage").ico"
wixl -a x64 -D Version="$version" -D UpgradeBelow="$major.$minor.$((build + 1))" \
  -D Stage="$(basename "$stage")" -D Icon="$(basename "$stage").ico" -o "$output" \
  "$root/packaging/windows/kalvera-update.wxs"
rm "$(basename "$stage").ico"
