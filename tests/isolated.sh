#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one test command in a world of its own, so that tests can run in
# parallel and never write into the real home:
#   - new HOME, XDG_RUNTIME_DIR (mode 700), XDG_CACHE_HOME, XDG_CONFIG_HOME,
#     XDG_DATA_HOME and TMPDIR in one temporary folder;
#   --x11: its own Xvfb on a free display (DISPLAY is set), a 1024x768 screen,
#     the smallest the window must fit, or one of --screen WIDTHxHEIGHT;
#   --bus: its own D-Bus session bus (DBUS_SESSION_BUS_ADDRESS is set).
# Every process started here is ended, those that a bus started for the test
# among them, and the folder is removed, whatever way the command ends. The
# command's exit status is returned.
#
# Usage: isolated.sh [--x11 [--screen WIDTHxHEIGHT]] [--bus] -- COMMAND [ARGS...]
set -uo pipefail
# shellcheck source=tools/lib.sh
. "$(dirname "$0")/../tools/lib.sh"

want_x11=0
want_bus=0
screen=1024x768
while [ $# -gt 0 ]; do
  case "$1" in
    --x11) want_x11=1 ;;
    --screen)
      [[ "${2:-}" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || {
        echo "isolated.sh: --screen takes WIDTHxHEIGHT, not ${2:-nothing}" >&2
        exit 2
      }
      screen=$2
      shift
      ;;
    --bus) want_bus=1 ;;
    --)
      shift
      break
      ;;
    *)
      echo "isolated.sh: unknown option $1" >&2
      exit 2
      ;;
  esac
  shift
done
[ $# -gt 0 ] || {
  echo "usage: isolated.sh [--x11 [--screen WIDTHxHEIGHT]] [--bus] -- COMMAND [ARGS...]" >&2
  exit 2
}

world=$(mktemp -d "${TMPDIR:-/tmp}/vesk-test.XXXXXX")
chmod 700 "$world"
mkdir -p -m 700 "$world/home" "$world/runtime" "$world/cache" "$world/config" \
  "$world/data" "$world/tmp"
started_pids=()

# world_processes: the PIDs of the processes that carry this world's runtime
# folder, but for this script: those it started and their children, and the
# services a bus started for them (the accessibility bus and its registry),
# which leave its process tree and would outlive the test.
world_processes() {
  local environ pid
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
    grep -qzx "XDG_RUNTIME_DIR=$world/runtime" "$environ" 2>/dev/null && echo "$pid"
  done
}

no_world_processes() {
  [ -z "$(world_processes)" ]
}

end_world() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  # shellcheck disable=SC2046 # one PID a word
  kill $(world_processes) 2>/dev/null || true
  poll 5 no_world_processes || kill -KILL $(world_processes) 2>/dev/null || true
  rm -rf "$world"
}
trap end_world EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export HOME=$world/home XDG_RUNTIME_DIR=$world/runtime XDG_CACHE_HOME=$world/cache \
  XDG_CONFIG_HOME=$world/config XDG_DATA_HOME=$world/data TMPDIR=$world/tmp
# Nothing of the caller's desktop: a display or bus comes only from the options.
unset SESSION_MANAGER WAYLAND_DISPLAY DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# has_line FILE: whether FILE holds a complete first line.
has_line() {
  [ -s "$1" ] && [ "$(wc -l <"$1")" -ge 1 ]
}

# start_reporting NAME FILE COMMAND...: starts a server that writes one line
# to its descriptor 3 once it is ready (its display or bus address), waits for
# that line in FILE, and leaves the server to be ended with the world.
start_reporting() {
  local name=$1 file=$2
  shift 2
  "$@" 3>"$file" >"$world/$name.log" 2>&1 &
  started_pids+=($!)
  if ! poll 30 has_line "$file"; then
    echo "isolated.sh: $name did not start:" >&2
    cat "$world/$name.log" >&2
    exit 1
  fi
}

if [ "$want_x11" = 1 ]; then
  # -displayfd makes Xvfb pick a free display and report it once it listens.
  start_reporting Xvfb "$world/display" \
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset
  export DISPLAY=":$(head -n 1 "$world/display")"
fi

if [ "$want_bus" = 1 ]; then
  start_reporting dbus-daemon "$world/bus-address" \
    dbus-daemon --session --nofork --nopidfile --print-address=3
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$world/bus-address")
  export DBUS_SESSION_BUS_ADDRESS
fi

# The command runs in the background so that a signal from CTest's timeout
# reaches this script's trap at once.
"$@" &
command_pid=$!
started_pids=("$command_pid" "${started_pids[@]}")
wait "$command_pid"
status=$?
started_pids=("${started_pids[@]:1}")
exit "$status"
