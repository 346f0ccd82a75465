# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Helpers for scripts that drive the calculator's window in an X server
# (Xvfb, no window manager). Source it; needs xdotool, x11-utils and python3.

# shellcheck source=tools/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# x11_program_runtime: sets `runtime` to a new private folder (for
# XDG_RUNTIME_DIR) and `program_pid` to empty; on exit, ends the program whose
# pid has been put in `program_pid` if it still runs and removes the folder,
# keeping the script's exit status.
x11_program_runtime() {
  runtime=$(mktemp -d)
  program_pid=""
  trap x11_end_program EXIT
  trap 'exit 130' INT TERM
}

x11_end_program() {
  local status=$?
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime"
  exit "$status"
}

# x11_wait_for_window PID CAPTION SECONDS: prints the id of the first viewable
# window of process PID whose name is exactly CAPTION; fails after SECONDS or
# as soon as the process has ended.
x11_wait_for_window() {
  local pid=$1 caption=$2 found=""
  # Stops the polling once the process has ended: no window will come.
  window_or_end() {
    local id
    kill -0 "$pid" 2>/dev/null || return 0
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      if [ "$(x11_window_caption "$id")" = "$caption" ]; then
        found=$id
        return 0
      fi
    done
    return 1
  }
  poll "$3" window_or_end && [ -n "$found" ] && echo "$found"
}

# x11_window_caption ID: the window's UTF-8 title (_NET_WM_NAME).
x11_window_caption() {
  xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

# x11_window_class ID: the class half of WM_CLASS, which a launcher matches
# against a desktop entry's StartupWMClass.
x11_window_class() {
  xprop -id "$1" -notype WM_CLASS 2>/dev/null |
    sed -n 's/^WM_CLASS = "[^"]*", "\(.*\)"$/\1/p'
}

# x11_close_window ID: asks the window to close as a window manager's close
# button does, with a WM_DELETE_WINDOW message; the program ends by itself.
# (xdotool's windowclose destroys the window under the program instead.)
x11_close_window() {
  python3 - "$1" <<'PY'
import ctypes, ctypes.util, sys

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                           ctypes.c_long, ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1], 0)
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
sent = x11.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
sys.exit(0 if sent else "XSendEvent failed")
PY
}

# x11_wait_for_exit PID SECONDS: waits until the child PID has ended, for at
# most SECONDS; `wait PID` then gives its exit status. Call it in the shell that
# started PID, not in a $(...) subshell, which cannot reap it.
x11_wait_for_exit() {
  local pid=$1
  ended() { ! kill -0 "$pid" 2>/dev/null; }
  poll "$2" ended
}

# x11_check_program PROGRAM CHECK: starts PROGRAM on the xcb platform in the
# X server of $DISPLAY, away from the source tree, waits for its window titled
# with the calculator's caption, runs the caller's function CHECK with the
# window's id, closes the window as a window manager's close button does and
# expects the program to end by itself with status 0.
x11_check_program() {
  local program check=$2 caption window status
  program=$(realpath -e "$1") || fail "no program $1"
  caption=$(face_text caption)
  x11_program_runtime
  (cd "$runtime" && XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb exec "$program") &
  program_pid=$!
  window=$(x11_wait_for_window "$program_pid" "$caption" 30) ||
    fail "no window \"$caption\" of $program was mapped within 30 s"
  echo "window $window mapped, caption \"$(x11_window_caption "$window")\""
  "$check" "$window"
  x11_close_window "$window"
  x11_wait_for_exit "$program_pid" 20 || fail "$program did not end within 20 s of closing its window"
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
  [ "$status" -eq 0 ] || fail "$program ended with status $status after its window was closed"
  echo "closed; $program ended with status 0"
}
