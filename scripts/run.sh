#!/usr/bin/env bash
# Sets up, builds and starts the program. Without a display it runs offscreen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
exec "$root/build/release/app/kalvera-update" "$@"
