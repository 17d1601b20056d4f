#!/usr/bin/env bash
# kalvera-update.exe under wine at 125, 150 and 175 % (120, 144 and 168 dpi) and at 200 %
# (192 dpi), on a virtual 1920 x 1080 screen: a laptop's. At each scale the window's outer size
# must be the layout's 383 x 541 at that scale, or at 175 % where 200 % (1082 rows) does not fit
# the screen; a screenshot of the window goes to OUT_DIR/scaled-DPI.png; then "Выход", clicked
# at its place at that scale, must close it.
#   tests/ui/win32/scaled-screenshots.sh WIN_BUILD HOST_BUILD [OUT_DIR]
# WIN_BUILD holds kalvera-update.exe and kalvera-remote.exe (build/windows), HOST_BUILD the
# simulator and kalvera-mkdat (build/test or build/release); OUT_DIR is WIN_BUILD/screenshots
# unless given. It runs itself on its own Xvfb screen and through the serial rig
# (tests/support/wine/serial-rig.sh), whose prefix it gives back at 96 dpi.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd) host=$(cd "$2" && pwd)
out=${3:-$win/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -z "${KV_SCALED_SCREEN:-}" ]; then
  KV_SCALED_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$win" "$host" "$out"
fi
if [ -z "${KV_RIG_COM5:-}" ]; then
  exec "$here/../../support/wine/serial-rig.sh" "$win" --host "$0" "$win" "$host" "$out"
fi

devsim=$host/tools/kalvera-devsim remote=$win/kalvera-remote.exe
. "$here/../../support/wine/rig-script.sh"
die() { echo "scaled-screenshots: $*" >&2; exit 1; }
trap 'echo "scaled-screenshots: line $LINENO failed: $BASH_COMMAND" >&2' ERR
set_dpi() {  # DPI: the desktop's, from the next wine start on
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w 2>/dev/null || true
}
# The shared prefix gets its 100 % back for the scripts after this one.
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  set_dpi 96
  rig_cleanup
}
trap cleanup EXIT
px() { echo $((($1 * $2 + 48) / 96)); }  # LENGTH DPI: the length at 100 % at that scale

# The idle window of the screenshot set: model 19, an image chosen, the port COM5.
"$host/tools/kalvera-mkdat" --format 0 --major 1 --minor 7 --size 40000 "$work/image.dat" >/dev/null
printf '[УСТРОЙСТВО]\r\nНомер=19\r\nФайл=%s\r\nПорт=(COM5)\r\n' "$(winpath "$work/image.dat")" \
  >"$work/kalvera-update.ini"
start_sim 300 --adapter Varkon+ --family 40 --expect "$work/image.dat"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1

# The desktop's dpi, and the dpi the window is to take.
for scale in 120:120 144:144 168:168 192:168; do
  dpi=${scale%%:*} taken=${scale#*:}
  width=$(px 383 "$taken") height=$(px 541 "$taken")
  set_dpi "$dpi"
  KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini") LD_PRELOAD=$KV_RIG_PRELOAD \
    wine "$win/kalvera-update.exe" >"$work/app.log" 2>&1 &
  program_pid=$!
  form=$(await_window 60 "Калвера Update") || die "$dpi dpi: no window"
  await 60 0 state || die "$dpi dpi: the window does not answer: $(cat "$work/remote.err")"
  eval "$(xdotool getwindowgeometry --shell "$form")"
  [ "$WIDTH x $HEIGHT" = "$width x $height" ] ||
    die "$dpi dpi: the window is $WIDTH x $HEIGHT, not $width x $height"
  # The pointer off the window, so no hint covers it.
  xdotool mousemove 0 0
  sleep 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/scaled-$dpi.png"
  echo "$out/scaled-$dpi.png: $WIDTH x $HEIGHT"
  # "Выход" at (259, 493) of the form at 100 %.
  xdotool mousemove --window "$form" "$(px 259 "$taken")" "$(px 493 "$taken")" click 1
  for _ in $(seq 240); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.25; done
  ! kill -0 "$program_pid" 2>/dev/null || die "$dpi dpi: the window did not close on \"Выход\""
  wait "$program_pid" || true
  program_pid=
done
