#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the real program natively on Wayland, in a headless weston of its
# own, and reads the protocol log (WAYLAND_DEBUG): the toplevel gets the
# window's caption and the desktop entry's app id, a buffer is attached, and
# the program stays up to read weston's frame callback for it. Ends the
# program and weston by their PIDs.
# libwayland 1.22 writes objects as wl_surface@3, 1.23 as wl_surface#3.
# Run under tests/isolated.sh, which gives it its own XDG_RUNTIME_DIR.
# Usage: wayland_test.sh PATH_TO_VESK PATH_TO_WESTON
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
. "$here/../../tools/lib.sh"
vesk=$1
weston=$2
caption=$(face_text caption)
app_id=org.vesk.Vesk
socket="vesk-test-wayland"

[ -d "${XDG_RUNTIME_DIR:-}" ] || fail "no XDG_RUNTIME_DIR; run under tests/isolated.sh"
# What a failure shows besides its message.
on_failure() {
  for log in weston.log vesk.log; do
    echo "--- $log (last lines)" >&2
    tail -n 20 "$XDG_RUNTIME_DIR/$log" >&2
  done
}

# while_running PID ENDED COMMAND...: COMMAND's status, for poll, but a
# failure with the message ENDED as soon as process PID has ended.
while_running() {
  local pid=$1 ended=$2
  shift 2
  "$@" && return 0
  kill -0 "$pid" 2>/dev/null || fail "$ended"
  return 1
}

pids=()
end_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap end_all EXIT

[ -x "$weston" ] || fail "weston not found ($weston); tools/deps.sh test installs it"
weston_major=$("$weston" --version | sed -n 's/^weston \([0-9]*\)\..*/\1/p')
[ -n "$weston_major" ] || fail "cannot read weston's version: $("$weston" --version 2>&1)"
# weston 12 renamed the backends and gave the renderer its own option.
if [ "$weston_major" -ge 12 ]; then
  headless=(--backend=headless --renderer=pixman)
else
  headless=(--backend=headless-backend.so --use-pixman)
fi
unset WAYLAND_DISPLAY DISPLAY
"$weston" "${headless[@]}" --no-config --idle-time=0 --socket="$socket" \
  >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
poll 20 while_running "$weston_pid" "weston $weston_major ended before it listened" \
  test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not listen on $socket within 20 s"

log=$XDG_RUNTIME_DIR/vesk.log
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$vesk" >"$log" 2>&1 &
vesk_pid=$!
pids=("$vesk_pid" "${pids[@]}")

shown() {
  grep -qF "set_title(\"$caption\")" "$log" &&
    grep -qF "set_app_id(\"$app_id\")" "$log" &&
    grep -qE -- '-> wl_surface[@#][0-9]+\.attach\(wl_buffer[@#]' "$log"
}
poll 30 while_running "$vesk_pid" "the program ended before its window was shown" shown
grep -qF "set_title(\"$caption\")" "$log" || fail "no set_title(\"$caption\") within 30 s"
grep -qF "set_app_id(\"$app_id\")" "$log" || fail "no set_app_id(\"$app_id\") within 30 s"
shown || fail "no buffer attached to a surface within 30 s"

# Staying up: after the first buffer the program goes on reading the
# compositor's events, among them the frame callback that weston sends once
# it has drawn that frame.
presented() {
  sed -n '/-> wl_surface[@#][0-9]*\.attach(wl_buffer[@#]/,$p' "$log" | grep -v discarded |
    grep -qE 'wl_callback[@#][0-9]+\.done\('
}
poll 30 while_running "$vesk_pid" "the program did not stay up" presented ||
  fail "no frame callback after the first buffer within 30 s"
kill -0 "$vesk_pid" 2>/dev/null || fail "the program did not stay up"
kill -0 "$weston_pid" 2>/dev/null || fail "weston did not stay up"
echo "PASS: on weston $weston_major the window \"$caption\" ($app_id) was shown and stayed up"
