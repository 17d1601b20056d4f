#!/usr/bin/env bash
# The update journal on Windows, under wine, against kalvera-devsim on a pty mapped as COM5:
# kalvera-flash.exe and kalvera-update.exe (driven by kalvera-remote.exe) append to the one
# journal under %LOCALAPPDATA%\kalvera-update; each record is read back (program, port, outcome,
# the file's SHA-256 against sha256sum, its path whole also where the flasher was given it from
# its folder), --history prints them, and a journal that cannot be written leaves the flasher's
# update and exit status as they are. Needs an X display (run it under xvfb-run) and the serial
# rig, which owns the prefix and the COM5 mapping:
#   xvfb-run -a tests/support/wine/serial-rig.sh WIN_BUILD --host tests/cli/win32/journal-wine.sh \
#       WIN_BUILD/kalvera-flash.exe WIN_BUILD/kalvera-update.exe WIN_BUILD/kalvera-remote.exe \
#       HOST_BUILD/tools/kalvera-devsim HOST_BUILD/tools/kalvera-mkdat
# Every wait is bounded.
set -uo pipefail
flash=$1 update=$2 remote=$3 devsim=$4 mkdat=$5
. "$(dirname "$0")/../../support/wine/rig-script.sh"

local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
journal=$(winepath -u "$local_app" 2>/dev/null)/kalvera-update/journal.jsonl
rm -f "$journal" "${journal%.jsonl}.1.jsonl"
export KALVERA_UPDATE_INI
KALVERA_UPDATE_INI=$(winpath "$work/kalvera-update.ini")

# One image for both: family 40 takes it as one block, family 6 (the window's kind 0) as eight.
"$mkdat" --format 0 --major 1 --minor 7 --size 2048 "$work/image.dat" >/dev/null
image=$(winpath "$work/image.dat")

flash_run() {  # flasher options...; $file: the image as named, $image by default
  LD_PRELOAD=$KV_RIG_PRELOAD timeout -s KILL 60 wine "$flash" --port COM5 --quiet --model 19 \
    --file "${file:-$image}" --yes "$@" >"$work/out.txt" 2>"$work/err.txt"
}

start_sim 60 --adapter Varkon+ --family 40 --expect "$work/image.dat"
flash_run
got=$?
stop_sim
[ "$got" = 0 ] || fail "flasher, written: exit $got: $(head -n 3 "$work/err.txt")"

# Named from its folder: the record names it whole all the same.
start_sim 60 --adapter Varkon+ --family 40 --fault silent:0
(cd "$work" && file=image.dat flash_run)
got=$?
stop_sim
[ "$got" = 4 ] || fail "flasher, no answer: exit $got"

# A journal in a folder that does not exist: the same update, the same exit, one line more.
start_sim 60 --adapter Varkon+ --family 40 --expect "$work/image.dat"
flash_run --journal "$(winpath "$work/none/journal.jsonl")"
got=$?
stop_sim
[ "$got" = 0 ] || fail "flasher, journal not writable: exit $got"
[ "$(grep -c "журнал обновлений не записан" "$work/err.txt")" = 1 ] ||
  fail "flasher, journal not writable: not told once: $(cat "$work/err.txt")"

# The window's whole update through its remote control.
start_sim 90 --family 6 --expect "$work/image.dat" --exit-after-update
LD_PRELOAD=$KV_RIG_PRELOAD wine "$update" >"$work/update.out" 2>&1 &
program_pid=$!
if await 60 0 state; then
  ask select 5 0 || fail "select 5 0: $?"
  ask set-file "$image" || fail "set-file: $?"
  ask start || fail "start: $?"
  await 30 4 state || fail "window: not identified"
  ask update || fail "update: $?"
  dismiss_box 90 "^Поздравляем$" || fail "window: no success box"
  await 10 0 outcome || fail "window: the outcome is not \"written\""
else
  fail "the window does not answer: $(cat "$work/remote.err")"
fi
wait "$sim_pid" 2>/dev/null
sim_pid=

if python3 - "$journal" "$(sha256sum "$work/image.dat" | cut -d' ' -f1)" "$image" <<'PY'
import json, sys
path, sha, image = sys.argv[1], sys.argv[2], sys.argv[3]
records = [json.loads(line) for line in open(path, encoding="utf-8")]
got = [(r["program"], r["port"], r["exit_code"], r["outcome"]) for r in records]
want = [("kalvera-flash", "COM5", 0, "written"), ("kalvera-flash", "COM5", 4, "no answer"),
        ("kalvera-update", "COM5", 0, "written")]
assert got == want, got
for r in records:
    assert r["file_sha256"] == sha, r["file_sha256"]
    assert r["file_path"].lower() == image.lower(), r["file_path"]
    assert r["file_size"] == 2064 and r["host"] and r["user"], r
assert records[0]["version_before"] == "1.05" and records[0]["version_after"] == "1.07", records[0]
PY
then
  echo "ok   flasher and window records under %LOCALAPPDATA%"
else
  fail "the journal's records ($journal)"
fi

LD_PRELOAD=$KV_RIG_PRELOAD timeout -s KILL 60 wine "$flash" --history >"$work/history.txt" 2>"$work/err.txt"
got=$?
[ "$got" = 0 ] && [ "$(grep -c "COM5" "$work/history.txt")" = 3 ] ||
  fail "--history: exit $got: $(cat "$work/history.txt" "$work/err.txt")"

[ "$failures" = 0 ] && echo "all journal runs as expected" || echo "$failures failed"
exit $((failures > 0))
