# SPDX-License-Identifier: MIT
"""What the tests that drive the real program from outside share: failures,
bounded waits, X input and the program's window.

The tests are run by path, so this folder is first on their sys.path.
"""
import os
import subprocess
import sys
import time

from gi.repository import GLib

CAPTION = "Vesk SIN COS TG CTG"
X11_HELPERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                           "x11-window.sh")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def eventually(what, probe, seconds=10.0):
    """Polls probe() until it returns a true value, for at most `seconds`.
    Events of the accessibility bus and D-Bus replies arrive late, through
    GLib's main loop, which runs between the polls."""
    deadline = time.monotonic() + seconds
    while True:
        while GLib.MainContext.default().iteration(False):
            pass
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(0.05)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


def program_windows(pid, env=None):
    """The ids of the viewable windows of process `pid` titled CAPTION: the
    main window, and its message box while one is open."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                           f"^{CAPTION}$"], env=env, capture_output=True, text=True,
                          timeout=20).stdout.split()


def close_window(window_id, env=None):
    """Closes the window as a window manager's close button does
    (tools/x11-window.sh)."""
    subprocess.run(["bash", "-c", '. "$0" && x11_close_window "$1"', X11_HELPERS, window_id],
                   env=env, check=True, timeout=20)


def report(test):
    """Runs test(), prints PASS or the failure; the exit status."""
    try:
        test()
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("PASS")
    return 0
