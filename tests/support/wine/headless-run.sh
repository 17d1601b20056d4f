#!/usr/bin/env bash
# Runs a Windows program that makes windows of its own, with no X display: headless-run.sh PREFIX
# PROGRAM ARGS... Like scripts/wine-run.sh, in a prefix whose graphics driver is wine's null one
# (windows exist, are found and take messages; nothing is drawn). The driver is chosen once,
# before the prefix's desktop process first starts, so the prefix is this script's own.
set -euo pipefail
prefix=$1
shift
run=$(cd "$(dirname "$0")/../../../scripts" && pwd)/wine-run.sh
mkdir -p "$prefix"
(
  flock 8
  if [ ! -f "$prefix/headless" ]; then
    "$run" "$prefix" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
      </dev/null >/dev/null 2>&1 8>&-
    # The desktop process started without the setting: a fresh server starts it anew.
    WINEPREFIX=$prefix wineserver -k 8>&- || true
    WINEPREFIX=$prefix wineserver -w 8>&- || true
    touch "$prefix/headless"
  fi
) 8>"$prefix/.headless-lock"
exec "$run" "$prefix" "$@"
