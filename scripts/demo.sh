#!/usr/bin/env bash
# First-run demo: a complete update without a device. Starts the device simulator on a
# pseudo-terminal (an adapter with a family-6 device, program version 1.05), maps it to port
# COM200 in a demo settings file, writes sample firmware files, and starts the program with the
# port, the model "Тарис-ИС-1" and the file family06-format2-v2.10.dat chosen.
# Press "Записать", then "Обновить". The demo ends when the window is closed.
#
#   scripts/demo.sh [kalvera-update's options]
# KV_BUILD=FOLDER uses the programs of that build folder instead of building the release;
# KV_DEMO_DIR=FOLDER keeps the demo's files there (default build/demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD:-}
if [ -z "$build" ]; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" release --target kalvera-update kalvera-devsim kalvera-mkdat kalvera-remote
  build=$root/build/release
fi
demo=${KV_DEMO_DIR:-$root/build/demo}
mkdir -p "$demo"
chmod 700 "$demo"  # it also holds the remote-control socket
remote="$build/tools/kalvera-remote"

"$root/scripts/make-samples.sh" "$demo/samples" "$build" >/dev/null
sample=$demo/samples/family06-format2-v2.10.dat

"$build/tools/kalvera-devsim" --family 6 --version 1.05 --demo >"$demo/devsim.log" 2>&1 &
sim=$!
trap 'kill -TERM $sim 2>/dev/null || true; wait $sim 2>/dev/null || true' EXIT
pty=
for _ in $(seq 100); do
  pty=$(head -n 1 "$demo/devsim.log" 2>/dev/null || true)
  [ -n "$pty" ] && break
  sleep 0.1
done
[ -n "$pty" ] || { echo "the simulator did not start:" >&2; cat "$demo/devsim.log" >&2; exit 1; }

cat >"$demo/kalvera-update.ini" <<INI
[УСТРОЙСТВО]
Номер=0
Файл=$sample
Порт=(COM200)
[ПОРТЫ]
COM200=$pty
INI

export KALVERA_UPDATE_INI=$demo/kalvera-update.ini XDG_RUNTIME_DIR=$demo
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
"$build/app/kalvera-update" "$@" &
app=$!
echo $app >"$demo/kalvera-update.pid"

# The stored port text names no friendly name, so the port is chosen by number, as a
# controlling program would; choosing the model empties the file name, so the file comes after.
status=3
for _ in $(seq 100); do
  status=0; "$remote" select 200 0 >/dev/null 2>&1 || status=$?
  [ "$status" -ne 3 ] && break
  sleep 0.1
done
[ "$status" -eq 0 ] || echo "could not choose the demo port (remote control: $status)" >&2
"$remote" set-file "$sample" >/dev/null || true

echo "Simulator on $pty (COM200). Press \"Записать\", then \"Обновить\"."
echo "(A higher \"Скорость COM-порта\" makes the writing faster.)"
wait $app || true
echo "Simulator:"
kill -TERM $sim 2>/dev/null || true
wait $sim 2>/dev/null || true
trap - EXIT
sed 1d "$demo/devsim.log"
