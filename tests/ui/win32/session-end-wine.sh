#!/usr/bin/env bash
# kalvera-update.exe under wine, the session ending in the middle of a write to kalvera-devsim on
# a pty mapped as COM5. The window is driven by kalvera-remote.exe (WM_COPYDATA) up to the
# write; end-session.exe (built here with mingw-w64) plays the system's part. A query is refused
# with the reason while the run goes on, and the run then signs off and the window closes by
# itself; a forced end, after which the process is ended the moment the window answers, still
# leaves the sign-off on the line before the port closes. The simulator's report says what the
# device got. Needs an X display (run it under xvfb-run) and the serial rig:
#   xvfb-run -a tests/support/wine/serial-rig.sh WIN_BUILD --host tests/ui/win32/session-end-wine.sh \
#       WIN_BUILD/kalvera-update.exe WIN_BUILD/kalvera-remote.exe \
#       HOST_BUILD/tools/kalvera-devsim HOST_BUILD/tools/kalvera-mkdat
# Every wait is bounded and names what did not come.
set -uo pipefail
update=$1 remote=$2 devsim=$3 mkdat=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../support/wine/rig-script.sh"
program_status=

x86_64-w64-mingw32-gcc -O2 -Wall -o "$work/end-session.exe" "$here/../../support/wine/end-session.c" ||
  { echo "FAIL end-session.exe does not build"; exit 1; }
end_session() { timeout -s KILL 60 wine "$work/end-session.exe" TFrm_KRUpdate "$@" 2>"$work/end.err"; }

# Sixteen blocks at 2400 bit/s, about 17 s of writing: time enough to end the session in it.
"$mkdat" --format 0 --major 1 --minor 7 --size 4096 "$work/image.dat" >/dev/null
image=$(winpath "$work/image.dat")
export KALVERA_UPDATE_INI
KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini")

# A device of family 6 on COM5 and the window writing to it (state 5).
start_writing() {
  start_sim 90 --family 6 --exit-after-update
  LD_PRELOAD=$KV_RIG_PRELOAD wine "$update" --trace "$(winpath "$work/trace")" >"$work/update.out" 2>&1 &
  program_pid=$!
  await 60 0 state || { echo "     the window does not answer: $(cat "$work/remote.err")"; return 1; }
  ask select 5 0 && ask set-file "$image" && ask start || { echo "     select, set-file or start failed"; return 1; }
  await 30 4 state && ask update && await 30 5 state || { echo "     the write did not begin"; return 1; }
}

# Waits up to S seconds for the window's process to end, its status in $program_status; false
# when it did not.
program_ends() {  # S
  for _ in $(seq $(($1 * 4))); do
    kill -0 "$program_pid" 2>/dev/null || { wait "$program_pid"; program_status=$?; program_pid=; return 0; }
    sleep 0.25
  done
  return 1
}

# The simulator's report once it has ended: the device signed off with part of the image.
signed_off_midway() {
  for _ in $(seq 120); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.25; done
  kill -0 "$sim_pid" 2>/dev/null && { echo "     the simulator did not end"; return 1; }
  wait "$sim_pid" 2>/dev/null
  sim_pid=
  local blocks signoffs
  blocks=$(sed -n 's/^blocks: //p' "$work/sim.out")
  signoffs=$(sed -n 's/^sign-offs: //p' "$work/sim.out")
  [ "${signoffs:-0}" -ge 1 ] && [ "${blocks:-0}" -ge 1 ] && [ "${blocks:-0}" -lt 16 ] && return 0
  echo "     the device got $blocks blocks and $signoffs sign-offs; trace:" \
    "$(grep -o 'us[A-Za-z]*\|close' "$work/trace" 2>/dev/null | tail -n 4 | paste -sd ' ')"
  return 1
}

# The query: refused with the reason, the run goes on to its sign-off, the window closes by
# itself. Wine does not keep a reason, so the window tells it on standard error.
before=$failures
if start_writing; then
  answer=$(end_session query | tr -d "\r") || fail "query: $(cat "$work/end.err")"
  [ "$answer" = refused ] || fail "the query was not refused: '$answer'"
  grep -q "the session's end waits for the run (Идёт обновление устройства" "$work/update.out" ||
    fail "no reason given: $(head -c 300 "$work/update.out")"
  program_ends 30 && [ "$program_status" = 0 ] ||
    fail "the window did not close after its sign-off (status ${program_status:-none})"
  signed_off_midway || fail "the refused query did not end in a sign-off"
else
  fail "the write did not start for the query"
fi
[ -n "$program_pid" ] && { kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; program_pid=; }
stop_sim
[ "$failures" = "$before" ] && echo "ok   session's end refused during a write, signed off"

# The forced end: the process goes the moment the window has answered.
before=$failures
if start_writing; then
  answer=$(end_session force | tr -d "\r") || fail "force: $(cat "$work/end.err")"
  program_ends 30 || fail "the window's process did not end"
  signed_off_midway || fail "the forced end left no sign-off on the line"
else
  fail "the write did not start for the forced end"
fi
stop_sim
[ "$failures" = "$before" ] && echo "ok   forced session's end signs off before the port closes"

[ "$failures" = 0 ] && echo "all session's end runs as expected" || echo "$failures failed"
exit $((failures > 0))
