#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's command line, with no display at all: --help and --version
# answer on standard output (and fail when it cannot be written), the help
# names every option's function, mistakes are refused with status 2, Qt's own
# options are passed over here and still reach Qt, and a start without a
# usable display is refused in one line, status 1.
# Usage: command_line_test.sh PATH_TO_VESK VERSION FACE_JSON
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/lib.sh
. "$here/../../tools/lib.sh"
vesk=$1
version=$2
face_json=$3
# Opening a display before answering would now fail.
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET QT_QPA_PLATFORM XDG_SESSION_TYPE

work=$(mktemp -d)
# A window case's program, ended with the test whatever way the test ends.
window_pid=""
end_window() {
  if [ -n "$window_pid" ] && kill -0 "$window_pid" 2>/dev/null; then
    kill "$window_pid"
    wait "$window_pid" 2>/dev/null
  fi
  window_pid=""
}
trap 'end_window; rm -rf "$work"' EXIT
# How long a run may take before it counts as hanging: generous for a loaded
# two-core machine, where starting Qt can take seconds (bench/startup
# measures the real time).
limit=60

# what_it_did STATUS: the status, or that the run was ended at the limit.
what_it_did() {
  if [ "$1" -eq 124 ]; then echo "still running after $limit s, ended"; else echo "status $1"; fi
}

# run ARGS...: runs the program, sets status, out and err.
run() {
  timeout "$limit" "$vesk" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

for help in --help -h; do
  run "$help"
  [ "$status" -eq 0 ] || fail "$help: status $status, stderr: $err"
  [[ "$out" == "Usage: vesk [OPTION]..."* ]] || fail "$help: no usage line: $out"
  grep -q -- "--version" <<<"$out" || fail "$help: --version is not described"
  [ -z "$err" ] || fail "$help: wrote to stderr: $err"
  # Every option of the window is named, by its function and caption.
  while read -r words caption; do
    grep -qF -- "$words ($caption)" <<<"$out" || fail "$help: does not name $words ($caption): $out"
  done < <(python3 -c 'import json, sys
for option in json.load(open(sys.argv[1]))["options"]:
    print(option["inWords"], option["caption"])' "$face_json")
done

run --version
[ "$status" -eq 0 ] || fail "--version: status $status, stderr: $err"
[ "$out" = "vesk $version" ] || fail "--version printed \"$out\", not \"vesk $version\""
[ -z "$err" ] || fail "--version: wrote to stderr: $err"

# An answer that cannot be written is an error, reported on stderr.
for answer in --version --help; do
  "$vesk" "$answer" >/dev/full 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$answer >/dev/full: status $status, not 1"
  grep -q "^vesk: cannot write to standard output" "$work/err" ||
    fail "$answer >/dev/full: no message on stderr: $(cat "$work/err")"
done

# Refused: each case is the arguments and the one that the message must name.
# A mistake is refused wherever it stands, before or after --help or --version.
while IFS='|' read -r arguments named; do
  read -ra args <<<"$arguments"
  run "${args[@]}"
  [ "$status" -eq 2 ] || fail "$arguments: status $status, not 2"
  [ -z "$out" ] || fail "$arguments: wrote to stdout: $out"
  [ "$(wc -l <"$work/err")" -le 2 ] || fail "$arguments: message longer than two lines: $err"
  grep -qF -- "'$named'" <<<"$err" || fail "$arguments: message does not name '$named': $err"
done <<'CASES'
--bogus|--bogus
-x|-x
--verbose --help|--verbose
--help --verbose|--verbose
--version extra|extra
extra --version|extra
--version -platform|-platform
--platform=wayland --version|--platform=wayland
calculation.txt|calculation.txt
-|-
--|--
-style fusion extra|extra
-platform|-platform
CASES

# Qt's options, each with its value, are passed over: the --version after them
# is still seen, and no value is taken for an operand.
while read -ra args; do
  run "${args[@]}" --version
  if [ "$status" -ne 0 ] || [ "$out" != "vesk $version" ]; then
    fail "${args[*]} --version: status $status, stdout \"$out\", stderr: $err"
  fi
done <<'CASES'
-platform xcb
--platform wayland
-platformpluginpath /nonexistent
-platformtheme gtk3
-plugin evdevkeyboard
-session 1234_5678
-qwindowgeometry 515x303+10+10
-qwindowtitle title
-qwindowicon icon.png
-geometry 515x303
-title title
-icon icon.png
-display :7
-name vesk
-visual 33
-style fusion
-style=fusion
--style fusion
-stylesheet sheet.qss
-stylesheet=sheet.qss
-qmljsdebugger port:1234
-qmljsdebugger=port:1234
-reverse
-testability
-nograb
-dograb
-sync
-widgetcount
CASES

# No usable display: refused at once, in one line that names what to set,
# with status 1 (not Qt's abort). Each case is the environment, the arguments
# and the words the message must hold.
# A display number that no X server listens on, by file or abstract socket.
free_display=4242
while [ -e "/tmp/.X11-unix/X$free_display" ] ||
  grep -q "@/tmp/.X11-unix/X$free_display\$" /proc/net/unix 2>/dev/null; do
  free_display=$((free_display + 1))
done
while IFS='|' read -r environment arguments words; do
  read -ra env_args <<<"$environment"
  read -ra args <<<"$arguments"
  started=$(date +%s%N)
  timeout "$limit" env "${env_args[@]}" "$vesk" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  err=$(cat "$work/err")
  case_name="${environment:-(no display)} ${arguments}"
  [ "$status" -eq 1 ] || fail "$case_name: $(what_it_did "$status"), not status 1: $err"
  [ ! -s "$work/out" ] || fail "$case_name: wrote to stdout: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$case_name: not one line: $err"
  [[ "$err" == "vesk: cannot open a display: "* ]] || fail "$case_name: unexpected message: $err"
  read -ra wanted <<<"$words"
  for word in "${wanted[@]}"; do
    grep -qF -- "$word" <<<"$err" || fail "$case_name: message does not name $word: $err"
  done
  # At once: no waiting on a display that is not there. Generous for a
  # loaded machine; bench/startup measures the real time.
  [ "$elapsed_ms" -lt 20000 ] || fail "$case_name: took $elapsed_ms ms"
done <<CASES
||DISPLAY WAYLAND_DISPLAY desktop
XDG_SESSION_TYPE=x11||DISPLAY WAYLAND_DISPLAY
DISPLAY=:$free_display||DISPLAY=:$free_display WAYLAND_DISPLAY
DISPLAY=:$free_display WAYLAND_DISPLAY=/nonexistent/wayland-0||DISPLAY=:$free_display WAYLAND_DISPLAY=/nonexistent/wayland-0
|-display :$free_display|-display :$free_display
|-platform xcb|DISPLAY
QT_QPA_PLATFORM=xcb||DISPLAY
WAYLAND_DISPLAY=/nonexistent/wayland-0|-platform wayland|WAYLAND_DISPLAY=/nonexistent/wayland-0
CASES

# The same options reach Qt unchanged: a platform that does not exist is
# Qt's failure, not a usage error...
run -platform no-such-platform
if [ "$status" -eq 0 ] || [ "$status" -eq 2 ]; then
  fail "-platform no-such-platform: status $status, expected Qt's failure"
fi
grep -q "no-such-platform" <<<"$err" || fail "Qt did not report the platform no-such-platform: $err"

# ... and with the offscreen platform, asked for by option or environment, the
# window comes up and stays up, display or none. Qt's paint log tells both: the
# window flushed whole at the size of the window's table, then the text cursor
# of Text1 flushed off and on again by its blink timer, so the event loop runs.
read -r width height < <(face_client_pixels)
flushes() { grep -c "Flushing QRegion(.*) of vesk::Form1" "$work/err"; }
painted_whole() { grep -q "Flushing QRegion(0,0 ${width}x${height}) of vesk::Form1" "$work/err"; }
up_and_blinking() { painted_whole && [ "$(flushes)" -ge 3 ]; }
# seen PID SECONDS: what there was to see of the program PID after SECONDS,
# its state if it was still there.
seen() {
  local pid=$1 seconds=$2 state cpu
  if [ -r "/proc/$pid/stat" ]; then
    # The state (R running, S sleeping, D waiting on a disk, Z ended) and
    # the CPU time used (user and system, in clock ticks).
    read -r state cpu < <(sed 's/.*) //' "/proc/$pid/stat" | awk '{print $1, $12 + $13}')
    echo "after $seconds s the program was in state $state, with $((cpu / $(getconf CLK_TCK))) s of CPU;"
  fi
  if painted_whole; then
    echo "it painted ${width}x${height} whole, then flushed $(($(flushes) - 1)) times more"
  else
    echo "it never painted ${width}x${height} whole ($(flushes) flushes of parts)"
  fi
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -s "$work/err" ]; then
    echo "the last lines it wrote:"
    tail -n 5 "$work/err"
  else
    echo "it wrote nothing"
  fi
}
# expect_window_up ENV_ASSIGNMENT... -- ARGS...
expect_window_up() {
  local environment=()
  while [ "$1" != -- ]; do
    environment+=("$1")
    shift
  done
  shift
  local how="${environment[*]} $*" started=$SECONDS
  # Emptied here, not only by the redirection below: that one happens in the
  # new process, and until it has, the polling would read the paint log of
  # the case before.
  : >"$work/err"
  env QT_LOGGING_RULES="qt.widgets.painting=true" "${environment[@]}" \
    "$vesk" "$@" -style fusion -qwindowgeometry "${width}x${height}+0+0" >"$work/out" \
    2>"$work/err" &
  window_pid=$!
  up_or_ended() { up_and_blinking || ! kill -0 "$window_pid" 2>/dev/null; }
  poll "$limit" up_or_ended || true
  local elapsed=$((SECONDS - started)) saw
  saw=$(seen "$window_pid" "$elapsed")
  if kill -0 "$window_pid" 2>/dev/null; then
    end_window
    up_and_blinking || fail "with $how no window was painted and blinking within $limit s; $saw"
  else
    wait "$window_pid"
    local status=$?
    window_pid=""
    fail "with $how the program ended with status $status after $elapsed s; $saw"
  fi
}
expect_window_up -- -platform offscreen
expect_window_up QT_QPA_PLATFORM=offscreen --
expect_window_up QT_QPA_PLATFORM=offscreen DISPLAY=:$free_display --

echo "PASS: --help, --version, write errors, refusals, no display and Qt's options"
