#!/usr/bin/env bash
# Takes a screenshot of the program's window under a virtual X display.
#   scripts/screenshot.sh [OUT.png] [PROGRAM]
# OUT defaults to build/screenshot.png, PROGRAM to the release (else the test) build's program.
# The program runs with a throw-away settings file unless KALVERA_UPDATE_INI names one, and is
# ended with SIGTERM after the picture (its orderly end). KV_SCREENSHOT_WAIT: seconds to wait.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshot.png}
program=${2:-}
for candidate in "$root/build/release/app/kalvera-update" "$root/build/test/app/kalvera-update"; do
  [ -n "$program" ] || { [ -x "$candidate" ] && program=$candidate; }
done
wait_s=${KV_SCREENSHOT_WAIT:-3}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KALVERA_UPDATE_INI=${KALVERA_UPDATE_INI:-$work/kalvera-update.ini}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
# Libraries of the X session leak at exit; that is not what a picture is about.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Inside the virtual display: start, wait, shoot the whole screen, end orderly.
xvfb-run -a -s "-screen 0 640x600x24" bash -c '
  "$0" & pid=$!
  sleep "$1"
  import -window root "$2"
  kill -TERM $pid; wait $pid || true
' "$program" "$wait_s" "$out"
echo "$out"
