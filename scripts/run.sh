#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a display it runs offscreen. On a machine
# without a serial port (as the program finds them: kalvera-flash --list-ports) it starts with
# the device simulator instead, as scripts/demo.sh does, so that a whole update can be tried.
#
#   scripts/run.sh [kalvera-update's options]
# KV_BUILD=FOLDER uses the programs of that build folder instead of building the release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD:-}
if [ -z "$build" ]; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" release
  build=$root/build/release
fi
# Should the question fail, the program itself decides, as it always did.
if ports=$("$build/app/kalvera-flash" --list-ports) && [ -z "$ports" ]; then
  echo "No serial port here: starting with the device simulator, as scripts/demo.sh does; for a real adapter, plug it in and run scripts/run.sh again."
  KV_BUILD=$build exec "$root/scripts/demo.sh" "$@"
fi
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
exec "$build/app/kalvera-update" "$@"
