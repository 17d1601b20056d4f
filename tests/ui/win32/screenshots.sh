#!/usr/bin/env bash
# Screenshots of kalvera-update.exe under wine on a virtual X display, against kalvera-devsim on
# a pty that wine maps as COM5: the window idle (model, file and port from its settings file),
# at the update decision (twice, half a blink apart), during the write, and with the success
# box.
#   tests/ui/win32/screenshots.sh WIN_BUILD HOST_BUILD [OUT_DIR]
# WIN_BUILD holds kalvera-update.exe (build/windows), HOST_BUILD the simulator and kalvera-mkdat
# (build/test or build/release); the PNGs go to OUT_DIR (default WIN_BUILD/screenshots). It runs
# itself under xvfb-run when there is no display, and then through the serial rig
# (tests/support/wine/serial-rig.sh), which owns the wine prefix and the COM5 mapping.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd) host=$(cd "$2" && pwd)
out=${3:-$win/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$win" "$host" "$out"
fi
if [ -z "${KV_RIG_COM5:-}" ]; then
  exec "$here/../../support/wine/serial-rig.sh" "$win" --host "$0" "$win" "$host" "$out"
fi

work=$(mktemp -d)
devsim=$host/tools/kalvera-devsim
. "$here/../../support/wine/sim-on-com5.sh"
. "$here/../../support/wine/x-windows.sh"
app_pid=
# The prefix's desktop keeps the display it started with: it starts anew on this one.
wineserver -k 2>/dev/null || true
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }
shot() { sleep "${2:-0}"; import -window root "$out/$1.png"; echo "$out/$1.png"; }
# The first shown window whose name holds $1, waiting up to 30 s.
window_named() { await_window 30 "$1" || { echo "no window \"$1\"" >&2; return 1; }; }
# A left click at a point of the window given in the form's own pixels.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# A 40000-byte image, version 1.07, for the simulator's family 40 behind the Varkon+ adapter
# (version 1.05), model 19; the window comes up with it chosen.
"$host/tools/kalvera-mkdat" --format 0 --major 1 --minor 7 --size 40000 "$work/image.dat" >/dev/null
# The port item as wine's device names make it.
printf '[УСТРОЙСТВО]\r\nНомер=19\r\nФайл=%s\r\nПорт=(COM5) \\Device\\Serial4\r\n' "$(winpath "$work/image.dat")" \
  >"$work/kalvera-update.ini"
start_sim 120 --adapter Varkon+ --family 40 --expect "$work/image.dat"
# The display has no window manager: wine draws the system's own frames (the boxes' captions).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini") LD_PRELOAD=$KV_RIG_PRELOAD \
  wine "$win/kalvera-update.exe" >"$work/app.log" 2>&1 &
app_pid=$!
form=$(window_named "Калвера Update")
shot idle 2
# "Записать" at (58, 493) of the form: the adapter, the device and the decision.
click "$form" 58 493
shot decision 3
# The decision line blinks: one of the two shows it.
shot decision-blink 0.5
# "Обновить" in its place: the write.
click "$form" 58 493
shot run 3
window_named "Поздравляем" >/dev/null
shot box 0.5
dismiss_box 5 "^Поздравляем$"
# "Выход" at (259, 493): the window closes and writes its settings.
sleep 0.5
click "$form" 259 493
for _ in $(seq 80); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "the window did not close on \"Выход\"" >&2
  exit 1
fi
wait "$app_pid" || true
app_pid=
