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
# shellcheck source=tools/x11-window.sh
. "$tools/x11-window.sh"

app_id=org.vesk.Vesk

check_class() {
  local desktop_class window_class
  desktop_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
  window_class=$(x11_window_class "$1")
  [ "$window_class" = "$desktop_class" ] ||
    fail "WM_CLASS class is \"$window_class\", but the desktop entry says StartupWMClass=$desktop_class"
  echo "WM_CLASS class \"$window_class\" matches the desktop entry"
}

x11_check_program /usr/bin/vesk check_class
