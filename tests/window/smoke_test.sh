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

caption="Vesk SIN COS TG CTG"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

QT_QPA_PLATFORM=xcb "$1" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

id=$(x11_wait_for_window "$pid" "$caption" 30) || fail "no window \"$caption\" mapped"
info=$(xwininfo -id "$id")
grep -q "Map State: IsViewable" <<<"$info" || fail "window not viewable"
grep -q "Width: 515$" <<<"$info" || fail "client width is not 515: $info"
grep -q "Height: 303$" <<<"$info" || fail "client height is not 303: $info"

hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q "minimum size: 515 by 303" <<<"$hints" || fail "no fixed minimum size: $hints"
grep -q "maximum size: 515 by 303" <<<"$hints" || fail "no fixed maximum size: $hints"
# Motif hints: the window manager may minimise the window but not maximise it.
motif=$(xprop -id "$id" _MOTIF_WM_HINTS | sed -n 's/.* = //p')
IFS=', ' read -r _ functions decorations _ <<<"$motif"
((functions & 0x08)) || fail "no minimise function: $motif"
((!(functions & 0x10))) || fail "maximise function offered: $motif"
((!(decorations & 0x40))) || fail "maximise button offered: $motif"
# The icon in every size, the large ones for a title bar or task switcher at
# twice the scale. Qt 6.8 may set it just after the window is mapped: wait
# briefly.
icon_sizes=(16 32 48 64 128)
missing_icons() {
  local size
  for size in "${icon_sizes[@]}"; do
    grep -q "Icon ($size x $size)" <<<"$icons" || echo "${size}x${size}"
  done
}
for _ in $(seq 50); do
  # (By default xprop reads only the start of a long property.)
  icons=$(xprop -len 1048576 -id "$id" _NET_WM_ICON)
  [ -z "$(missing_icons)" ] && break
  sleep 0.1
done
[ -z "$(missing_icons)" ] || fail "_NET_WM_ICON lacks the sizes $(missing_icons | tr '\n' ' ')"
[ "$(x11_window_class "$id")" = "vesk" ] || fail "WM_CLASS is not vesk"

x11_close_window "$id"
x11_wait_for_exit "$pid" 20 || fail "the program did not end after its window was closed"
trap - EXIT
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS: window \"$caption\" mapped, closed, exit status 0"
