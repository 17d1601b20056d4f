#!/usr/bin/env bash
# Runs a Windows program under wine in the prefix given first: wine-run.sh PREFIX PROGRAM ARGS...
# The prefix is made once (under a lock: tests start side by side), and its wineserver and
# services are started persistent before the program, detached from the program's output, so no
# test waits for them and none holds the test's pipes open after its end. Nothing started here keeps
# the lock's descriptor: a server holding it would lock out every later test.
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
shift
mkdir -p "$WINEPREFIX"
(
  flock 9
  setsid wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
  # Makes the prefix, or starts its services (device drivers), with no pipe of a test: a
  # service started by the program itself would inherit its output and outlive it.
  setsid wine wineboot </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$WINEPREFIX/.lock"
# A process that the program makes the system start (the desktop process, when the program makes
# its first window) is given the program's standard error and outlives it: its standard error
# goes through a file, so no such process holds the test's pipe open after the program's end.
err=$(mktemp)
status=0
wine "$@" 2>"$err" || status=$?
cat "$err" >&2
rm -f "$err"
exit "$status"
