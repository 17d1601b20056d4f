#!/usr/bin/env bash
# Screenshots of kalvera-update.exe under wine on a virtual X display, against kalvera-devsim on
# a pty that wine maps as COM5: the window idle (model, file and port from its settings file),
# at the update decision (twice, half a blink apart), during the write, and with the success
# box.
#   tests/ui/win32/screenshots.sh WIN_BUILD HOST_BUILD [OUT_DIR]
# WIN_BUILD holds kalvera-update.exe and kalvera-remote.exe (build/windows; the shots wait for
# the moments the latter reports, not for fixed times), HOST_BUILD the simulator and
# kalvera-mkdat (build/test or build/release); the PNGs go to OUT_DIR (default
# WIN_BUILD/screenshots). It runs itself under xvfb-run when there is no display, and then
# through the serial rig (tests/support/wine/serial-rig.sh), which owns the wine prefix and the
# COM5 mapping.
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

devsim=$host/tools/kalvera-devsim remote=$win/kalvera-remote.exe
. "$here/../../support/wine/rig-script.sh"
# A failure shows what the window and the simulator said last.
die() {
  echo "screenshots: $*" >&2
  tail -n 15 "$work/app.log" "$work/sim.out" 2>/dev/null | sed 's/^/    /' >&2
  exit 1
}
# Every step's failure is named, even one whose own output goes nowhere.
trap 'echo "screenshots: line $LINENO failed: $BASH_COMMAND" >&2' ERR
shot() { sleep "${2:-0}"; import -window root "$out/$1.png"; echo "$out/$1.png"; }
# The first shown window whose name holds NAME, waiting up to S seconds.
window_named() { await_window "$1" "$2" || die "no window \"$2\""; }  # S NAME
# A left click at a point of the window given in the form's own pixels.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# A 40000-byte image, version 1.07, for the simulator's family 40 behind the Varkon+ adapter
# (version 1.05), model 19; the window comes up with it chosen.
"$host/tools/kalvera-mkdat" --format 0 --major 1 --minor 7 --size 40000 "$work/image.dat" >/dev/null
# The port item as the window lists a port that has no friendly name (wine gives none).
printf '[УСТРОЙСТВО]\r\nНомер=19\r\nФайл=%s\r\nПорт=(COM5)\r\n' "$(winpath "$work/image.dat")" \
  >"$work/kalvera-update.ini"
start_sim 120 --adapter Varkon+ --family 40 --expect "$work/image.dat"
# The display has no window manager: wine draws the system's own frames (the boxes' captions).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini") LD_PRELOAD=$KV_RIG_PRELOAD \
  wine "$win/kalvera-update.exe" >"$work/app.log" 2>&1 &
program_pid=$!
form=$(window_named 60 "Калвера Update")
await 60 0 state || die "the window does not answer: $(cat "$work/remote.err")"
shot idle 1
# "Записать" at (58, 493) of the form: the adapter, the device and the decision ("Обновить"
# offered).
click "$form" 58 493
await 60 4 state && await 10 7 buttons || die "no update decision after \"Записать\""
shot decision 0.5
# The decision line blinks: one of the two shows it.
shot decision-blink 0.5
# "Обновить" in its place: the write.
click "$form" 58 493
await 30 5 state || die "no write after \"Обновить\""
shot run 2
window_named 90 "Поздравляем" >/dev/null
shot box 0.5
dismiss_box 5 "^Поздравляем$" || die "the box \"Поздравляем\" did not close"
# "Выход" at (259, 493), once the run has ended: the window closes and writes its settings.
await 60 0 state || die "the window is not idle after the box"
click "$form" 259 493
for _ in $(seq 240); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.25; done
! kill -0 "$program_pid" 2>/dev/null || die "the window did not close on \"Выход\""
wait "$program_pid" || true
program_pid=
