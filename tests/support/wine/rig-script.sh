# Sourced first by the scripts that the serial rig runs under an X display (--host): checks that
# they run there, gives them a scratch folder ($work), the simulator on COM5, the window and
# remote-control helpers, and a wine server of this display only. The prefix's desktop process
# keeps the display it started with: the server is ended before and after, so it starts anew on
# this display and leaves none behind for the next rig user; the next wine waits until the old
# server has gone, so it cannot meet one half-ended. The script keeps the process it starts in
# $program_pid (ended at the exit, as the simulator is) and counts failures with fail. It works
# under set -e too.
: "${KV_RIG_COM5:?run through serial-rig.sh --host}"
: "${DISPLAY:?run under xvfb-run}"
# Wine reads the command line in the host's locale: one that exists everywhere, so a path's
# characters reach the programs as they are.
export LC_ALL=C.UTF-8
rig_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
. "$rig_support/sim-on-com5.sh"
. "$rig_support/x-windows.sh"
. "$rig_support/remote-ask.sh"
program_pid=
failures=0

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
rig_cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap rig_cleanup EXIT

winpath() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
