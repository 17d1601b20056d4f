#!/usr/bin/env bash
# Runs a Windows program that needs a screen under wine on a virtual X screen of its own:
#   xvfb-wine.sh BUILD_DIR PROGRAM ARGS...
# The prefix is this script's own (its explorer and wineserver belong to that screen) and ends
# with the run, as the screen does. The desktop has $KV_SCREEN_DPI dots per inch (96 unless
# set). Without Xvfb the test is skipped (exit 77).
set -euo pipefail
build=$(cd "$1" && pwd)
shift
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: the test needs a screen, skipped" >&2
  exit 77
fi
export WINEPREFIX=$build/wine-screen WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
export KV_SCREEN_DPI=${KV_SCREEN_DPI:-96}
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX/.lock"
flock 9
status=0
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  wine wineboot </dev/null >/dev/null 2>&1 || true
  wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d "$KV_SCREEN_DPI" /f </dev/null >/dev/null 2>&1
  wineserver -k; wineserver -w
  wine "$@"; status=$?
  wineserver -k
  exit $status' wine "$@" 9>&- || status=$?
exit $status
