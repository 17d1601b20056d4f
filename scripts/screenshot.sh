#!/usr/bin/env bash
# Takes four screenshots of the program under a virtual X display: the window active; Qt's file
# dialog opened by the "..." button; the message box of a refused file typed into that dialog
# (both dialogs in Russian, whatever the locale); the window inactive behind a second window (a
# second instance of the program, moved aside and given the focus).
#   scripts/screenshot.sh [OUT.png] [PROGRAM]
# OUT defaults to build/screenshot.png and names the active picture; the others are OUT with
# "-dialog", "-box" and "-inactive" before ".png". PROGRAM defaults to the release (else the test)
# build's program.
# Each instance runs with a throw-away settings file that maps COM1 to /dev/null (so that a port
# list exists on any machine; the port is never opened); KALVERA_UPDATE_INI names another one for
# the first instance. Both are ended with SIGTERM after the pictures (their orderly end).
# KV_SCREENSHOT_WAIT: seconds to wait at most for a window to appear (default 10).
# The display has no window manager: the windows are placed with xdotool and activated by giving
# them the input focus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/screenshot.png}
program=${2:-}
for candidate in "$root/build/release/app/kalvera-update" "$root/build/test/app/kalvera-update"; do
  [ -n "$program" ] || { [ -x "$candidate" ] && program=$candidate; }
done
wait_s=${KV_SCREENSHOT_WAIT:-10}
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for instance in first second; do
  mkdir -m 700 "$work/$instance"
  printf '[УСТРОЙСТВО]\nНомер=13\nПорт=(COM1)\n[ПОРТЫ]\nCOM1=/dev/null\n' \
    >"$work/$instance/kalvera-update.ini"
done
# Libraries of the X session leak at exit; that is not what a picture is about.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export KV_INI=${KALVERA_UPDATE_INI:-}

# Inside the virtual display.
cat >"$work/shoot.sh" <<'SHOOT'
program=$1; work=$2; wait_s=$3; active=$4; inactive=$5
pids=()
stop_all() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; wait "$p" || true; done
}
trap stop_all EXIT
start() {
  local ini=$work/$1/kalvera-update.ini
  [ "$1" = first ] && [ -n "$KV_INI" ] && ini=$KV_INI
  KALVERA_UPDATE_INI=$ini XDG_RUNTIME_DIR=$work/$1 "$program" >"$work/$1.log" 2>&1 &
  pids+=($!)
}
# The visible main window of a pid, waiting up to wait_s seconds for it.
window_of() {
  local id=
  for _ in $(seq $((wait_s * 10))); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "Калвера Update" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window of $program:" >&2; cat "$work"/*.log >&2; return 1; }
  echo "$id"
}
set -e
start first
first=$(window_of "${pids[0]}")
xdotool windowfocus --sync "$first"
sleep 1
import -window root "$active"
# The "..." button at the right end of the file name (window coordinates), then a file that is
# no firmware image typed into the dialog: its refusal box.
xdotool mousemove --window "$first" 349 370 click 1
sleep 1
import -window root "${active%.png}-dialog.png"
printf 'not a firmware image' >"$work/junk.dat"
xdotool type --delay 20 "$work/junk.dat"
xdotool key Return
sleep 1
import -window root "${active%.png}-box.png"
xdotool key Return
sleep 0.5
start second
second=$(window_of "${pids[1]}")
xdotool windowmove --sync "$second" 300 220 windowraise "$second" windowfocus --sync "$second"
sleep 1
import -window root "$inactive"
SHOOT
xvfb-run -a -s "-screen 0 640x600x24" \
  bash "$work/shoot.sh" "$program" "$work" "$wait_s" "$out" "${out%.png}-inactive.png"
for picture in "$out" "${out%.png}-dialog.png" "${out%.png}-box.png" "${out%.png}-inactive.png"; do
  echo "$picture"
done
