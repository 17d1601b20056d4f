#!/usr/bin/env bash
# kalvera-flash.exe under wine against kalvera-devsim (the Linux simulator) on a pty mapped as
# COM5: the three roads and the exit statuses of the flasher's table, each run's --json read
# back. Run it through the serial rig, which owns the prefix and the COM5 mapping:
#   tests/support/wine/serial-rig.sh WIN_BUILD --host tests/cli/win32/flash-wine.sh \
#       WIN_BUILD/kalvera-flash.exe HOST_BUILD/tools/kalvera-devsim HOST_BUILD/tools/kalvera-mkdat
# Every run is bounded (the simulator gives up after 60 s, the flasher is ended after 60 s).
set -uo pipefail
flash=$1 devsim=$2 mkdat=$3
: "${KV_RIG_COM5:?run through serial-rig.sh --host}"
work=$(mktemp -d)
. "$(dirname "$0")/../../support/wine/sim-on-com5.sh"
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Images: 1.07 for the byte-command families (the simulator reports 1.05); the framed kind 6
# wants format 3, version 1.02.03, class 2, model 1.
"$mkdat" --format 0 --major 1 --minor 7 --size 5000 "$work/image.dat" >/dev/null
"$mkdat" --format 3 --major 1 --minor 2 --build 3 --class 2 --code 1 --size 1000 \
  "$work/framed.dat" >/dev/null

port=COM5  # the port check's runs name
flash_run() {  # flasher options...
  LD_PRELOAD=$KV_RIG_PRELOAD timeout -s KILL 60 wine "$flash" --port "$port" --json --quiet "$@" \
    >"$work/out.json" 2>"$work/err.txt"
}

# name, expected exit, text the box holds ("" for none), then the simulator's options, "--",
# the flasher's options.
check() {
  local name=$1 want=$2 text=$3
  shift 3
  local sim=() opts=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do sim+=("$1"); shift; done
  shift
  opts=("$@")
  start_sim 60 "${sim[@]}"
  flash_run "${opts[@]}"
  local got=$?
  stop_sim
  verdict "$name" "$want" "$got" "$text"
}

verdict() {  # name, expected exit, actual exit, text the box holds
  local name=$1 want=$2 got=$3 text=$4
  if python3 - "$work/out.json" "$want" "$text" <<'EOF'
import json, sys
path, want, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
report = json.load(open(path, encoding="utf-8"))
assert report["exit_code"] == want, f"JSON exit_code {report['exit_code']}"
if text:
    box = report.get("box") or {}
    assert text in (box.get("text") or ""), f"box {box!r}"
if want == 0:
    assert report["blocks_written"] == report["blocks_total"] > 0, "blocks"
EOF
  then
    if [ "$got" = "$want" ]; then echo "ok   $name"; return; fi
  fi
  echo "FAIL $name: exit $got, expected $want"
  sed 's/^/     /' "$work/err.txt" "$work/out.json" | head -n 5
  failures=$((failures + 1))
}

image=$(winpath "$work/image.dat")
framed=$(winpath "$work/framed.dat")
updated="Версия устройства успешно обновлена."

check "adapter, line rate switched" 0 "$updated" --adapter Varkon2 --family 6 --expect "$work/image.dat" \
  -- --model 0 --rate 38400 --file "$image" --yes
check "family 40, packets" 0 "$updated" --adapter Varkon+ --family 40 --expect "$work/image.dat" \
  -- --model 19 --file "$image" --yes
check "framed kind 6" 0 "$updated" --adapter VarkonB --family 6 --class 2 --model 1 \
  --prog-version 1.0.0 --expect "$work/framed.dat" -- --model 0 --file "$framed" --yes
check "adapter vanished" 3 "Порт недоступен: устройство отключено" --adapter Varkon+ --family 40 --fault vanish:3 \
  -- --model 19 --file "$image" --yes
# A COM name is the device itself, whether the port map holds it or not; a device path may be
# written the system's way; a COM port that is not there fails as a missing device does.
port='\\.\COM5' check "device path" 0 "$updated" --adapter Varkon+ --family 40 --expect "$work/image.dat" \
  -- --model 19 --file "$image" --yes
port=COM99 check "missing COM port" 3 "Устройство COM99 не найдено" --adapter Varkon+ --family 40 \
  -- --model 19 --file "$image" --yes
# Paths longer than MAX_PATH, in Cyrillic: the image read, the settings file (with its lock) and
# the trace written there. Wine takes them with or without the manifest's declaration; on Windows
# the declaration and the system's long-path setting are both needed.
long=$work
for _ in 1 2 3 4 5 6 7; do long+="/папка-прошивок-охранных-приборов-калвера"; done
mkdir -p "$long" && cp "$work/image.dat" "$long/прошивка.dat"
(( $(winpath "$long/прошивка.dat" | wc -m) > 300 )) || { echo "FAIL the long path is not long"; failures=$((failures + 1)); }
KALVERA_UPDATE_INI=$(winpath "$long/настройки.ini") check "long Cyrillic path" 0 "$updated" \
  --adapter Varkon+ --family 40 --expect "$work/image.dat" \
  -- --model 19 --file "$(winpath "$long/прошивка.dat")" --yes --trace "$(winpath "$long/след.txt")"
if [ -s "$long/настройки.ini" ] && [ -s "$long/след.txt" ] && [ "$(ls -A "$long" | wc -l)" = 3 ]; then
  echo "ok   long path: settings and trace written, nothing else left"
else
  echo "FAIL long path: $(ls -A "$long")"
  failures=$((failures + 1))
fi
check "no answer" 4 "Устройство не отвечает на запросы." --adapter Varkon+ --family 40 \
  --fault silent:0 -- --model 19 --file "$image" --yes
check "not this model" 5 "" --adapter Varkon+ --family 40 --family-byte 41 \
  -- --model 19 --file "$image" --yes
check "needs no update" 6 "" --adapter Varkon+ --family 40 --version 1.07 \
  -- --model 19 --file "$image" --yes
check "block refused" 7 "" --adapter Varkon+ --family 40 --fault refuse:1 \
  -- --model 19 --file "$image" --yes

# Interrupted: SIGINT while the flasher waits for a late identification (its trace tells when).
# timeout hands the signal on to wine alone, which raises Ctrl-C in the console program; without
# --foreground it would signal its whole group too, wine's console host with it, and the
# program would take that for a second Ctrl-C.
start_sim 60 --adapter Varkon2 --family 6 --fault slow:1500:3
LD_PRELOAD=$KV_RIG_PRELOAD timeout --foreground -s KILL 60 wine "$flash" --port COM5 --json --quiet \
  --model 0 --rate 38400 --file "$image" --yes --trace "$(winpath "$work/trace")" \
  >"$work/out.json" 2>"$work/err.txt" &
run_pid=$!
# Waits as long as the run is bounded; a run that ended first (at the line-rate switch, say)
# gets no signal and fails on its own status.
for _ in $(seq 600); do grep -qs usIdentify "$work/trace" && break; kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
kill -INT "$run_pid" 2>/dev/null
wait "$run_pid"
got=$?
stop_sim
verdict "interrupted" 130 "$got" ""

# A read-only settings file keeps what it holds; the numbers this run gave are told as not kept.
printf '[ПОРТЫ]\r\nCOM9=\\\\.\\COM5\r\n' >"$work/read-only.ini"
chmod a-w "$work/read-only.ini"
before=$(cat "$work/read-only.ini")
KALVERA_UPDATE_INI=$(winpath "$work/read-only.ini") LD_PRELOAD=$KV_RIG_PRELOAD timeout -s KILL 60 \
  wine "$flash" --list-ports >"$work/ports.txt" 2>"$work/err.txt"
got=$?
if [ "$got" = 0 ] && grep -q "^COM9" "$work/ports.txt" && [ "$(cat "$work/read-only.ini")" = "$before" ] &&
  grep -q "kalvera-flash: номера портов не сохранены: .*только для чтения" "$work/err.txt"; then
  echo "ok   read-only settings"
else
  echo "FAIL read-only settings: exit $got"
  sed 's/^/     /' "$work/err.txt" "$work/ports.txt" | head -n 5
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "all flasher runs as expected" || echo "$failures failed"
exit $((failures > 0))
