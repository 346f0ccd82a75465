# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Helpers that the scripts in tools/ share. Source it:
#   . "$(dirname "$0")/lib.sh"

# as_root COMMAND [ARGS...]: runs COMMAND as root, through sudo unless this
# already is root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# fail MESSAGE...: prints MESSAGE after the script's name and exits with 1.
# A script that has more to show on a failure (its logs, say) defines
# on_failure, which runs first.
fail() {
  local name=${0##*/}
  echo "${name%.sh}: $*" >&2
  if declare -F on_failure >/dev/null; then on_failure || true; fi
  exit 1
}

# poll SECONDS COMMAND [ARGS...]: runs COMMAND (in this shell, so that a
# function of the script may fail for it) every tenth of a second until it
# succeeds; returns 1 once SECONDS have passed without.
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# face_text KEY: the text KEY of src/form/face.json, what both faces of the
# calculator show ("caption", "compute", ...).
face_text() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))[sys.argv[2]])' \
    "$(dirname "${BASH_SOURCE[0]}")/../src/form/face.json" "$1"
}

# project_version: the version of the project, as its CMakeLists.txt's
# project() says; everything that shows a version takes it from there.
project_version() {
  local version
  version=$(sed -n 's/^project(vesk VERSION \([0-9][0-9.]*\)[ )].*/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
  [ -n "$version" ] || fail "no version in project() of CMakeLists.txt"
  echo "$version"
}

# last_commit_time DIR: the time of the last commit, in seconds since 1970,
# when DIR is the top of a git work tree (not a folder within another
# project's); fails otherwise.
last_commit_time() {
  local top
  top=$(git -C "$1" rev-parse --show-toplevel 2>/dev/null) || return 1
  [ "$(cd "$top" && pwd -P)" = "$(cd "$1" && pwd -P)" ] || return 1
  git -C "$1" log -1 --format=%ct
}

# face_client_pixels: the window's client area as drawn, "WIDTH HEIGHT" in
# pixels: the twips of src/form/face.json over the twips of a pixel.
face_client_pixels() {
  python3 -c 'import json, sys
window = json.load(open(sys.argv[1], encoding="utf-8"))["window"]
print(*(twips // window["twipsPerPixel"] for twips in window["client"]))' \
    "$(dirname "${BASH_SOURCE[0]}")/../src/form/face.json"
}

# step TITLE...: a heading before each step of a long check.
step() {
  printf '\n== %s\n' "$*"
}

# processes_in_root DIR: the PIDs of the processes whose root folder is DIR
# (a chroot's).
processes_in_root() {
  local proc_root pid
  for proc_root in /proc/[0-9]*/root; do
    if [ "$(readlink "$proc_root" 2>/dev/null)" = "$1" ]; then
      pid=${proc_root#/proc/}
      echo "${pid%/root}"
    fi
  done
}

# end_processes_in_root DIR [SECONDS]: gives the processes left in the chroot
# DIR up to SECONDS (none by default) to end by themselves, then kills the
# rest, so that its mounts can go.
end_processes_in_root() {
  local dir=$1 pid
  no_process_in_root() { [ -z "$(processes_in_root "$dir")" ]; }
  poll "${2:-0}" no_process_in_root || true
  for pid in $(processes_in_root "$dir"); do
    echo "ending process $pid ($(cat "/proc/$pid/comm" 2>/dev/null)) left in $dir" >&2
    kill -KILL "$pid" 2>/dev/null || true
  done
}

# check_hardened_compile_commands BUILD_DIR: fails unless every compile command
# of the build (its compile_commands.json, CMAKE_EXPORT_COMPILE_COMMANDS=ON)
# carries Debian's hardening: position-independent code, the stack protector,
# stack clash protection, _FORTIFY_SOURCE and, on x86, control-flow protection.
# hardening-check cannot tell the last two from every binary (on Debian 12 it
# says "unknown" when no frame is large enough and the start files lack the
# note), so the compile commands show them.
check_hardened_compile_commands() {
  local commands=$1/compile_commands.json count missing pattern
  local patterns=(' -fPI[CE]( |$)' ' -fstack-protector-strong( |$)' ' -fstack-clash-protection( |$)'
    ' -D_FORTIFY_SOURCE=[1-3]( |$)')
  case "$(uname -m)" in
    x86_64 | i?86) patterns+=(' -fcf-protection(=full)?( |$)') ;;
  esac
  [ -f "$commands" ] || fail "no $commands: configure with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON"
  count=$(grep -c '"command":' "$commands" || true)
  [ "$count" -gt 0 ] || fail "no compile commands in $commands"
  for pattern in "${patterns[@]}"; do
    missing=$(grep '"command":' "$commands" | grep -cvE -- "$pattern" || true)
    [ "$missing" -eq 0 ] ||
      fail "$missing of $count compile commands in $commands lack '${pattern# }': $(grep '"command":' "$commands" | grep -vE -- "$pattern" | head -n 1)"
  done
  echo "all $count compile commands carry the hardening flags"
}
