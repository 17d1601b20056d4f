#!/usr/bin/env bash
# Sets up, builds the tests with the address and undefined-behaviour sanitizers, runs them all,
# then runs the serial port tests once more under the thread sanitizer, cross-builds the Windows
# side with mingw-w64 and runs its tests under wine (the flasher, and the window driven by
# kalvera-remote.exe, against the simulator too), builds and checks the Debian package and
# the Windows installer (under wine), and runs each fuzz harness briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" test
export QT_QPA_PLATFORM=offscreen
(cd "$root/build/test" && ctest --output-on-failure -j2)
"$root/scripts/build.sh" tsan --target link_SBCOMport_test >/dev/null
if [ -x "$root/build/tsan/tests/link_SBCOMport_test" ]; then
  TSAN_OPTIONS="halt_on_error=1" "$root/build/tsan/tests/link_SBCOMport_test" --gtest_brief=1
fi
"$root/scripts/build.sh" windows
(cd "$root/build/windows" && ctest --output-on-failure -j2)
# The Windows flasher against the device simulator, on a COM port that wine maps to its pty.
"$root/tests/support/wine/serial-rig.sh" "$root/build/windows" --host "$root/tests/cli/win32/flash-wine.sh" \
  "$root/build/windows/kalvera-flash.exe" "$root/build/test/tools/kalvera-devsim" "$root/build/test/tools/kalvera-mkdat"
# The same flasher when the session ends (log-off, shutdown) or its console closes mid-write;
# under Xvfb for its hidden window.
xvfb-run -a -s "-screen 0 1024x768x24" "$root/tests/support/wine/serial-rig.sh" "$root/build/windows" \
  --host "$root/tests/cli/win32/session-end-wine.sh" "$root/build/windows/kalvera-flash.exe" \
  "$root/build/test/tools/kalvera-devsim" "$root/build/test/tools/kalvera-mkdat"
# The window under Xvfb, driven only by kalvera-remote.exe (WM_COPYDATA), on the same rig.
xvfb-run -a -s "-screen 0 1024x768x24" "$root/tests/support/wine/serial-rig.sh" "$root/build/windows" \
  --host "$root/tests/ui/win32/remote-wine.sh" "$root/build/windows/kalvera-update.exe" \
  "$root/build/windows/kalvera-remote.exe" "$root/build/test/tools/kalvera-devsim" \
  "$root/build/test/tools/kalvera-mkdat"
# The update journal of both programs under %LOCALAPPDATA%, on the same rig.
xvfb-run -a -s "-screen 0 1024x768x24" "$root/tests/support/wine/serial-rig.sh" "$root/build/windows" \
  --host "$root/tests/cli/win32/journal-wine.sh" "$root/build/windows/kalvera-flash.exe" \
  "$root/build/windows/kalvera-update.exe" "$root/build/windows/kalvera-remote.exe" \
  "$root/build/test/tools/kalvera-devsim" "$root/build/test/tools/kalvera-mkdat"
# The session's end (log-off, shutdown) in the middle of a write, on the same rig.
xvfb-run -a -s "-screen 0 1024x768x24" "$root/tests/support/wine/serial-rig.sh" "$root/build/windows" \
  --host "$root/tests/ui/win32/session-end-wine.sh" "$root/build/windows/kalvera-update.exe" \
  "$root/build/windows/kalvera-remote.exe" "$root/build/test/tools/kalvera-devsim" \
  "$root/build/test/tools/kalvera-mkdat"
# Screenshots of the window on the same rig: idle, at the decision, during the write, with the
# success box (build/windows/screenshots).
"$root/tests/ui/win32/screenshots.sh" "$root/build/windows" "$root/build/test" >/dev/null
# The window at 125, 150, 175 and 200 % on a 1920 x 1080 screen: its outer size at each scale
# (175 % where 200 % does not fit), a screenshot of each.
"$root/tests/ui/win32/scaled-screenshots.sh" "$root/build/windows" "$root/build/test" >/dev/null
"$root/scripts/check-package.sh"
"$root/scripts/check-package-windows.sh"
"$root/scripts/fuzz.sh" 20
