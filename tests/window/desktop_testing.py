# SPDX-License-Identifier: MIT
"""What the tests that drive the real program from outside share: failures,
bounded waits, X input and the program's window.

The tests are run by path, so this folder is first on their sys.path.
"""
import json
import os
import subprocess
import sys
import time

from gi.repository import GLib

# What the window shows, from the one file that both faces are made from.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "form",
                       "face.json"), encoding="utf-8") as face_file:
    FACE = json.load(face_file)
CAPTION = FACE["caption"]
# The options' captions by their number, from 1.
OPTION_CAPTIONS = {k: option["caption"] for k, option in enumerate(FACE["options"], start=1)}


def option_of(function):
    """The number of the option that computes `function` ("Ctg", say)."""
    return next(k for k, option in enumerate(FACE["options"], start=1)
                if option["function"] == function)


def field_name(k):
    """Field k's accessible name."""
    return FACE["fieldName"].replace("%1", OPTION_CAPTIONS[k])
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
