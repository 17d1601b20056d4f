#!/usr/bin/env bash
# kalvera-update.exe under wine, driven only by kalvera-remote.exe (WM_COPYDATA), against
# kalvera-devsim on a pty mapped as COM5: a whole update ending in the success box, a file
# refused at the start and a silent device ending in their error boxes. The boxes are seen as
# X windows by their captions, and the run's end by the outcome query. Needs an X display (run
# it under xvfb-run) and the serial rig, which owns the prefix and the COM5 mapping:
#   xvfb-run -a tests/support/wine/serial-rig.sh WIN_BUILD --host tests/ui/win32/remote-wine.sh \
#       WIN_BUILD/kalvera-update.exe WIN_BUILD/kalvera-remote.exe \
#       HOST_BUILD/tools/kalvera-devsim HOST_BUILD/tools/kalvera-mkdat
# Every wait is bounded; the program is ended at the close.
set -uo pipefail
update=$1 remote=$2 devsim=$3 mkdat=$4
. "$(dirname "$0")/../../support/wine/rig-script.sh"

# A family-6 device ("Тарис-ИС-1", kind 0) on COM5; version 1.05 below the image's 1.07.
"$mkdat" --format 0 --major 1 --minor 7 --size 2048 "$work/image.dat" >/dev/null
image=$(winpath "$work/image.dat")
export KALVERA_UPDATE_INI
KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini")

start_sim 90 --family 6 --expect "$work/image.dat" --exit-after-update
LD_PRELOAD=$KV_RIG_PRELOAD wine "$update" >"$work/update.out" 2>&1 &
program_pid=$!
await 60 0 state || { fail "the window does not answer: $(cat "$work/remote.err")"; exit 1; }

# The whole update.
ask select 5 0 || fail "select 5 0: $?"
ask set-file "$image" || fail "set-file: $?"
ask check || fail "check: $?"
ask start || fail "start: $?"
await 30 4 state && await 5 7 buttons || fail "not identified with \"Обновить\" offered"
ask start
[ $? = 1 ] || fail "a second start was not refused"
ask update || fail "update: $?"
dismiss_box 90 "^Поздравляем$" || fail "no success box"
await 10 0 outcome || fail "the run's outcome is not \"written\""
wait "$sim_pid" 2>/dev/null
grep -q "blocks: 8" "$work/sim.out" || fail "the device did not get the 8 blocks: $(tail -n 3 "$work/sim.out")"
sim_pid=
[ "$failures" = 0 ] && echo "ok   whole update through WM_COPYDATA"

# A file that fails its check when the run starts.
before=$failures
start_sim 90 --family 6
ask set-file "$image" || fail "set-file: $?"
head -c 100 /dev/urandom >"$work/image.dat"
ask start || fail "start: $?"
dismiss_box 30 "^Ошибка$" || fail "no error box for the refused file"
await 10 2 outcome || fail "the run's outcome is not \"file refused\""
stop_sim
[ "$failures" = "$before" ] && echo "ok   refused file"

# A device that never answers.
before=$failures
"$mkdat" --format 0 --major 1 --minor 7 --size 2048 "$work/image.dat" >/dev/null
start_sim 90 --family 6 --fault silent:0
ask set-file "$image" || fail "set-file: $?"
ask start || fail "start: $?"
dismiss_box 90 "^Ошибка$" || fail "no error box for the silent device"
await 10 4 outcome || fail "the run's outcome is not \"no answer\""
stop_sim
[ "$failures" = "$before" ] && echo "ok   silent device"

# A path the ANSI code page cannot carry is refused before anything is sent.
ask set-file "$(winpath "$work/प्र.dat")"
[ $? = 3 ] && grep -q "ANSI code page" "$work/remote.err" || fail "a path outside the ANSI code page was sent"

[ "$failures" = 0 ] && echo "all remote-control runs as expected" || echo "$failures failed"
exit $((failures > 0))
