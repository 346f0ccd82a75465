#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes docs/screenshot.png: starts the calculator in a virtual X server,
# computes the tangent of 60 degrees as a user would (click the tangent's
# option, type 60, click the compute button), captures the window and closes
# it. Run it whenever the window changes, and look at the picture before
# committing it.
#
# Usage: tools/make-screenshot.sh [PROGRAM [OUTPUT]]
#   PROGRAM defaults to build/vesk (cmake --preset default && cmake --build --preset default)
#   OUTPUT  defaults to docs/screenshot.png
# Needs xvfb, xdotool, x11-utils, imagemagick and the pl_PL.UTF-8 locale
# (tools/deps.sh sets all of them up).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath -m "${1:-$root/build/vesk}")
output=$(realpath -m "${2:-$root/docs/screenshot.png}")
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
caption=$(face_text caption)

[ -x "$program" ] || fail "no program at $program; build it first"

if [ "${VESK_SCREENSHOT_INSIDE_X:-}" != 1 ]; then
  exec env VESK_SCREENSHOT_INSIDE_X=1 xvfb-run -a -s '-screen 0 1024x768x24 -dpi 96' \
    "$BASH" "$0" "$program" "$output"
fi

# shellcheck source=tools/x11-window.sh
. "$root/tools/x11-window.sh"

x11_program_runtime

# The window's own language: Polish, with its decimal comma.
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb LC_ALL=pl_PL.UTF-8 LANGUAGE=pl "$program" &
program_pid=$!
window=$(x11_wait_for_window "$program_pid" "$caption" 30) || fail "no window \"$caption\" within 30 s"

# Places in logical pixels, inside the controls: the tangent's option at
# (56, 104), Text3 at (128, 104), the compute button at (80, 184) with its
# size 161 x 49.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.2
}
click 66 112
click 148 113
xdotool type --delay 50 "60"
click 160 208
# Leave the pointer outside the window, so no control shows a hover state.
xdotool mousemove 1000 700
sleep 0.5

mkdir -p "$(dirname "$output")"
# No time stamps in the file: the same window gives the same bytes.
import -window "$window" -strip -define png:exclude-chunks=date,time "$output"
identify "$output"

x11_close_window "$window"
x11_wait_for_exit "$program_pid" 10 || fail "the program did not end after its window was closed"
program_pid=""
