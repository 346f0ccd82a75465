#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions (valgrind's callgrind, every thread, from exec to the
# end of the first paint) that the calculator and the floor take to start, in
# the X server of $DISPLAY. Instruction counts repeat to a fraction of a
# percent where times swing with the machine's load.
# Usage: bench/startup/instructions.sh BUILD_DIR [PROGRAM [FLOOR]]
# Prints: vesk INSTRUCTIONS / floor INSTRUCTIONS / ratio R
set -euo pipefail
build=$1
program=${2:-$build/vesk}
floor=${3:-$build/bench/startup/vesk_startup_floor}
hook=$build/bench/startup/libvesk_first_paint_exit.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same fresh home, cache and runtime folders for both, warmed once, so that
# neither pays for a cache the other had.
count() {
  local name=$1 executable=$2
  mkdir -p "$work/$name/home" "$work/$name/runtime"
  chmod 700 "$work/$name/runtime"
  local environment=(HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/runtime"
    XDG_CACHE_HOME="$work/$name/home/.cache" XDG_CONFIG_HOME="$work/$name/home/.config"
    DEBUGINFOD_URLS= QT_QPA_PLATFORM=xcb LD_PRELOAD="$hook")
  env "${environment[@]}" "$executable" >/dev/null 2>&1 || true
  env "${environment[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/$name.out" \
    "$executable" >/dev/null 2>"$work/$name.log" || {
    cat "$work/$name.log" >&2
    return 1
  }
  sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/$name.out"
}

vesk_count=$(count vesk "$program")
floor_count=$(count floor "$floor")
echo "vesk $vesk_count"
echo "floor $floor_count"
awk -v v="$vesk_count" -v f="$floor_count" 'BEGIN { printf "ratio %.3f\n", v / f }'
