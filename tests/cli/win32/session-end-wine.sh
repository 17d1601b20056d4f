#!/usr/bin/env bash
# kalvera-flash.exe under wine, the session ending in the middle of a write to kalvera-devsim on
# a pty mapped as COM5: the log-off and the shutdown notices and the console's close, each
# raised by console-event.exe as the system raises it, and the forced end sent to the flasher's
# hidden window by end-session.exe (both built here with mingw-w64). Every one signs off before
# the process ends and exits 130; the simulator's report says what the device got. The hidden
# window needs an X display (run it under xvfb-run), and the serial rig owns the prefix and the
# COM5 mapping:
#   xvfb-run -a tests/support/wine/serial-rig.sh WIN_BUILD --host tests/cli/win32/session-end-wine.sh \
#       WIN_BUILD/kalvera-flash.exe HOST_BUILD/tools/kalvera-devsim HOST_BUILD/tools/kalvera-mkdat
# Every wait is bounded and names what did not come.
set -uo pipefail
flash=$1 devsim=$2 mkdat=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/wine/rig-script.sh"

for helper in console-event end-session; do
  x86_64-w64-mingw32-gcc -O2 -Wall -o "$work/$helper.exe" "$here/../../support/wine/$helper.c" ||
    { echo "FAIL $helper.exe does not build"; exit 1; }
done

# Sixteen blocks at 2400 bit/s, about 17 s of writing.
"$mkdat" --format 0 --major 1 --minor 7 --size 4096 "$work/image.dat" >/dev/null
image=$(winpath "$work/image.dat")

# The session ended once the write has begun (its trace tells when), by the helper and its
# arguments.
check() {  # name, helper, arguments...
  local name=$1 helper=$2 got=
  shift 2
  start_sim 60 --family 6 --exit-after-update
  rm -f "$work/trace"
  LD_PRELOAD=$KV_RIG_PRELOAD timeout --foreground -s KILL 60 wine "$flash" --port COM5 --json --quiet \
    --model 0 --file "$image" --yes --trace "$(winpath "$work/trace")" >"$work/out.json" 2>"$work/err.txt" &
  program_pid=$!
  for _ in $(seq 600); do grep -qs usWriteBlock "$work/trace" && break; sleep 0.1; done
  if ! grep -qs usWriteBlock "$work/trace"; then
    echo "FAIL $name: the write did not begin"
    failures=$((failures + 1))
    kill "$program_pid" 2>/dev/null
  fi
  timeout -s KILL 60 wine "$work/$helper.exe" "$@" >/dev/null 2>>"$work/err.txt" ||
    echo "     $helper $* failed" >>"$work/err.txt"
  wait "$program_pid"
  got=$?
  program_pid=
  for _ in $(seq 120); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.25; done
  kill -0 "$sim_pid" 2>/dev/null && echo "     the simulator did not end" >>"$work/err.txt"
  stop_sim
  local blocks signoffs
  blocks=$(sed -n 's/^blocks: //p' "$work/sim.out")
  signoffs=$(sed -n 's/^sign-offs: //p' "$work/sim.out")
  if [ "$got" = 130 ] && [ "${signoffs:-0}" -ge 1 ] && [ "${blocks:-16}" -lt 16 ] &&
    grep -q '"exit_code": *130' "$work/out.json"; then
    echo "ok   $name"
    return
  fi
  echo "FAIL $name: exit $got, the device got $blocks blocks and $signoffs sign-offs"
  tr "\r" "\n" <"$work/err.txt" | sed "s/^/     /" | head -n 6
  failures=$((failures + 1))
}

check "log-off" console-event kalvera-flash.exe logoff
check "shutdown" console-event kalvera-flash.exe shutdown
check "console closed" console-event kalvera-flash.exe close
check "forced end through the window messages" end-session KalveraFlashSession force

[ "$failures" = 0 ] && echo "all session's end runs as expected" || echo "$failures failed"
exit $((failures > 0))
