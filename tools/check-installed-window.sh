#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the installed /usr/bin/vesk in the X server of $DISPLAY, sees its
# window mapped with the class that its desktop entry names, closes it as a
# window manager's close button does and expects a clean exit.
#
# Usage: bash tests/isolated.sh --x11 -- bash tools/check-installed-window.sh
# (tools/package-install-start-remove.sh runs it so, on the package it has
# just installed).
set -euo pipefail

tools=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
. "$tools/lib.sh"
# shellcheck source=tools/x11-window.sh
. "$tools/x11-window.sh"

caption="Vesk SIN COS TG CTG"
app_id=org.vesk.Vesk

x11_program_runtime

# Away from the source tree, so nothing of the build can be picked up.
cd "$runtime"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb /usr/bin/vesk &
program_pid=$!
window=$(x11_wait_for_window "$program_pid" "$caption" 30) ||
  fail "no window \"$caption\" of /usr/bin/vesk was mapped within 30 s"
echo "window $window mapped, caption \"$(x11_window_caption "$window")\""

desktop_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
window_class=$(x11_window_class "$window")
[ "$window_class" = "$desktop_class" ] ||
  fail "WM_CLASS class is \"$window_class\", but the desktop entry says StartupWMClass=$desktop_class"
echo "WM_CLASS class \"$window_class\" matches the desktop entry"

x11_close_window "$window"
x11_wait_for_exit "$program_pid" 10 || fail "the program did not end within 10 s of closing its window"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status after its window was closed"
echo "closed; the program ended with status 0"
