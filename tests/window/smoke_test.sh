#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program in an X server (tests/isolated.sh --x11), sees its window
# mapped with its caption, fixed size and icon, closes it as a window
# manager's close button does and expects a clean exit.
# Usage: smoke_test.sh PATH_TO_VESK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/x11-window.sh
. "$here/../../tools/x11-window.sh"

# The client area as drawn, in pixels.
read -r width height < <(face_client_pixels)

check_window() {
  local id=$1 info hints motif functions decorations
  info=$(xwininfo -id "$id")
  grep -q "Map State: IsViewable" <<<"$info" || fail "window not viewable"
  grep -q "Width: $width$" <<<"$info" || fail "client width is not $width: $info"
  grep -q "Height: $height$" <<<"$info" || fail "client height is not $height: $info"

  hints=$(xprop -id "$id" WM_NORMAL_HINTS)
  grep -q "minimum size: $width by $height" <<<"$hints" || fail "no fixed minimum size: $hints"
  grep -q "maximum size: $width by $height" <<<"$hints" || fail "no fixed maximum size: $hints"
  # Motif hints: the window manager may minimise the window but not maximise it.
  motif=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.* = //p')
  IFS=', ' read -r _ functions decorations _ <<<"$motif"
  ((functions & 0x08)) || fail "no minimise function: $motif"
  ((!(functions & 0x10))) || fail "maximise function offered: $motif"
  ((!(decorations & 0x40))) || fail "maximise button offered: $motif"

  # The icon in every size, the large ones for a title bar or task switcher at
  # twice the scale. Qt 6.8 may set it just after the window is mapped: wait
  # briefly.
  local icon_sizes=(16 32 48 64 128) icons=""
  missing_icons() {
    local size
    for size in "${icon_sizes[@]}"; do
      grep -q "Icon ($size x $size)" <<<"$icons" || echo "${size}x${size}"
    done
  }
  all_icons() {
    # (By default xprop reads only the start of a long property.)
    icons=$(xprop -len 1048576 -id "$id" _NET_WM_ICON)
    [ -z "$(missing_icons)" ]
  }
  poll 5 all_icons || fail "_NET_WM_ICON lacks the sizes $(missing_icons | tr '\n' ' ')"
  [ "$(x11_window_class "$id")" = "vesk" ] || fail "WM_CLASS is not vesk"
}

x11_check_program "$1" check_window
echo "PASS: window mapped with its size, hints and icons, closed, exit status 0"
