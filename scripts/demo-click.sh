#!/usr/bin/env bash
# The demo of scripts/demo.sh clicked through under a virtual X display: "Записать", then, once
# the device is identified, "Обновить"; waits for the success box "Поздравляем" and takes a
# screenshot of the screen at that moment.
#   scripts/demo-click.sh [OUT.png]
# KV_BUILD=FOLDER as for demo.sh. Exit status 0 when the success box appeared.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/demo-click.png}
export KV_DEMO_DIR=${KV_DEMO_DIR:-$(mktemp -d)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
build=${KV_BUILD:-$root/build/release}
[ -n "${KV_BUILD:-}" ] || { "$root/scripts/setup.sh"; "$root/scripts/build.sh" release \
  --target kalvera-update kalvera-devsim kalvera-mkdat kalvera-remote >/dev/null; }
export KV_BUILD=$build

xvfb-run -a -s "-screen 0 640x600x24" bash -c '
  root=$0; out=$1
  remote="$KV_BUILD/tools/kalvera-remote"
  ask() { XDG_RUNTIME_DIR=$KV_DEMO_DIR "$remote" "$@" 2>/dev/null || echo "$?"; }
  "$root/scripts/demo.sh" >"$KV_DEMO_DIR/demo.log" 2>&1 & demo=$!
  window=
  for _ in $(seq 150); do
    window=$(xdotool search --name "Калвера Update" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && [ "$(ask state)" = 0 ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "no window" >&2; cat "$KV_DEMO_DIR/demo.log" >&2; exit 1; }
  sleep 1
  # The write button: client area 16, 452, 75 x 25; the client area starts at 5, 29.
  xdotool mousemove --window "$window" 58 493 click 1
  for _ in $(seq 150); do [ "$(ask buttons)" = 7 ] && break; sleep 0.2; done
  import -window root "${out%.png}-identified.png"
  xdotool mousemove --window "$window" 58 493 click 1
  box=
  for _ in $(seq 900); do
    box=$(xdotool search --name "Поздравляем" 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.2
  done
  sleep 0.5
  import -window root "$out"
  [ -n "$box" ] && { xdotool key Return 2>/dev/null || true; }
  sleep 1.5
  kill -TERM "$(cat "$KV_DEMO_DIR/kalvera-update.pid")" 2>/dev/null || true
  wait $demo || true
  cat "$KV_DEMO_DIR/demo.log"
  [ -n "$box" ]
' "$root" "$out"
echo "$out"
