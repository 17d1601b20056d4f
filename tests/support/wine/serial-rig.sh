#!/usr/bin/env bash
# Runs a Windows program under wine with a COM port on a pseudo-terminal:
#   serial-rig.sh BUILD_DIR PROGRAM ARGS...
#   serial-rig.sh BUILD_DIR --host COMMAND ARGS...
# COM5 is the port under test; COM6 is the control line of the device end (ptyrig.c), through
# which the program sends, reads and pulls the device. Both map, once per prefix, to symlinks
# that ptyrig points at fresh ptys, so no test restarts the wineserver. The prefix is this rig's
# own (a restart there disturbs no other test), and one program at a time uses it. The
# preloaded ptymodem.so lets wine's comm event wait work on a pty. The host parts are compiled
# here, with the host's compiler, when missing or older than their source. With --host, COMMAND
# runs on the host instead, with no device end of the rig's own: it points $KV_RIG_COM5 (the
# symlink behind COM5) at a pty of its choice and runs wine itself, with WINEPREFIX set and the
# library to preload in $KV_RIG_PRELOAD.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
rig=$build/wine-serial
mkdir -p "$rig"
export WINEPREFIX=$rig/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

host_build() {  # OUTPUT SOURCE FLAGS...
  local out=$1 src=$2
  shift 2
  if [ ! -e "$out" ] || [ "$src" -nt "$out" ]; then cc -O2 -Wall -o "$out.tmp" "$src" "$@" && mv "$out.tmp" "$out"; fi
}

exec 9>"$rig/.lock"
flock 9
host_build "$rig/ptymodem.so" "$here/ptymodem.c" -shared -fPIC -ldl
host_build "$rig/ptyrig" "$here/ptyrig.c"

if [ ! -f "$rig/mapped" ]; then
  wine wineboot --init </dev/null >/dev/null 2>&1 9>&- || true
  for port in COM5:com5 COM6:com6; do
    wine reg add 'HKLM\Software\Wine\Ports' /v "${port%%:*}" /d "$rig/${port#*:}" /f </dev/null >/dev/null 2>&1
  done
  wineserver -k 9>&- || true
  wineserver -w 9>&- || true
  touch "$rig/mapped"
fi
# Neither the persistent wineserver nor the rig may inherit the lock, and the services start
# here, away from the program's output, which they would otherwise hold open after its end.
setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
setsid wine wineboot </dev/null >/dev/null 2>&1 9>&- || true

if [ "${1:-}" = --host ]; then
  shift
  export KV_RIG_COM5=$rig/com5 KV_RIG_PRELOAD=$rig/ptymodem.so
  status=0
  "$@" 9>&- || status=$?
  exit $status
fi

"$rig/ptyrig" "$rig/com5" "$rig/com6" >"$rig/ptyrig.out" 2>&1 9>&- &
rig_pid=$!
trap 'kill $rig_pid 2>/dev/null || true; wait $rig_pid 2>/dev/null || true' EXIT
for _ in $(seq 600); do grep -q ready "$rig/ptyrig.out" 2>/dev/null && break; sleep 0.05; done

status=0
LD_PRELOAD=$rig/ptymodem.so wine "$@" 9>&- || status=$?
exit $status
