# SPDX-License-Identifier: MIT
"""What the tests that drive the real program from outside share: failures,
bounded waits, X input, the program's window, its accessibility tree and its
pixels.

The tests are run by path, so this folder is first on their sys.path.
"""
import json
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The window's places, sizes and the texts that only screen readers or menus
# carry, from the one file that both faces are made from.
with open(os.path.join(HERE, "..", "..", "src", "form", "face.json"), encoding="utf-8") as face_file:
    FACE = json.load(face_file)
# What users read, from the golden copy written out by hand: the captions, the
# compute button's caption, the heading, the two messages, and which caption
# computes which function, with a value each gives (in pl_PL). A test that meets
# other texts fails, naming what it met and what the golden copy says.
with open(os.path.join(HERE, "..", "golden", "what_users_read.json"), encoding="utf-8") as golden_file:
    GOLDEN = json.load(golden_file)
CAPTION = GOLDEN["caption"]
# The options' captions by their number, from 1.
OPTION_CAPTIONS = {k: option["caption"] for k, option in enumerate(GOLDEN["options"], start=1)}


def option_of(function):
    """The number of the option that computes `function` ("Ctg", say)."""
    return next(k for k, option in enumerate(GOLDEN["options"], start=1)
                if option["function"] == function)


def field_name(k):
    """Field k's accessible name."""
    return FACE["fieldName"].replace("%1", OPTION_CAPTIONS[k])


X11_HELPERS = os.path.join(HERE, "..", "..", "tools", "x11-window.sh")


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


def children(accessible):
    accessible.clear_cache()
    return [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def states(accessible):
    accessible.clear_cache()
    return accessible.get_state_set()


def extents(accessible):
    e = accessible.get_extents(Atspi.CoordType.WINDOW)
    return (e.x, e.y, e.width, e.height)


def centre(accessible):
    e = accessible.get_extents(Atspi.CoordType.SCREEN)
    return e.x + e.width // 2, e.y + e.height // 2


def find_frame():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is None or app.get_name() != "vesk":
            continue
        for frame in children(app):
            if frame.get_role() == Atspi.Role.FRAME and frame.get_name() == CAPTION:
                return frame
    return None


class Window:
    """The program's window as the accessibility tree shows it: each control
    found by its role and its name as the golden copy has it, the result
    being the one label that is not the heading."""

    def __init__(self, frame):
        self.frame = frame
        self.options, self.fields, labels = {}, {}, []
        for child in children(frame):
            role, name = child.get_role(), child.get_name()
            if role == Atspi.Role.RADIO_BUTTON:
                k = [k for k, caption in OPTION_CAPTIONS.items() if caption == name]
                check(len(k) == 1, f"an option captioned {name!r}, the golden copy has "
                                   f"{list(OPTION_CAPTIONS.values())}")
                self.options[k[0]] = child
            elif role == Atspi.Role.TEXT:
                k = [k for k in OPTION_CAPTIONS if name == field_name(k)]
                check(len(k) == 1, f"field without its function's name: {name!r}")
                self.fields[k[0]] = child
            elif role == Atspi.Role.PUSH_BUTTON:
                check(name == GOLDEN["compute"],
                      f"the button is captioned {name!r}, the golden copy says {GOLDEN['compute']!r}")
                self.command1 = child
            elif role == Atspi.Role.LABEL:
                labels.append(child)
        count = len(OPTION_CAPTIONS)
        check(len(self.options) == count and len(self.fields) == count and len(labels) == 2,
              f"{count} options, {count} fields and two labels")
        # The options from the top down in the golden copy's order.
        rows = sorted(self.options.values(), key=lambda option: extents(option)[1])
        for row, option in enumerate(rows, start=1):
            check(option.get_name() == OPTION_CAPTIONS[row],
                  f"the option in row {row} is captioned {option.get_name()!r}, "
                  f"the golden copy says {OPTION_CAPTIONS[row]!r}")
        headings = [label for label in labels if label.get_name() == GOLDEN["heading"]]
        check(len(headings) == 1, f"the labels are {[label.get_name() for label in labels]}, "
                                  f"the golden copy's heading {GOLDEN['heading']!r}")
        self.label6 = headings[0]
        self.label5 = [label for label in labels if label != self.label6][0]

    def controls(self):
        """Every control by a name for messages."""
        return {**{OPTION_CAPTIONS[k]: o for k, o in self.options.items()},
                **{f"Text{k}": f for k, f in self.fields.items()},
                GOLDEN["compute"]: self.command1, "Label5": self.label5,
                GOLDEN["heading"]: self.label6}

    def result(self):
        self.label5.clear_cache()
        return self.label5.get_name()

    def enabled_fields(self):
        return [k for k, f in self.fields.items() if states(f).contains(Atspi.StateType.ENABLED)]

    def checked_options(self):
        return [k for k, o in self.options.items() if states(o).contains(Atspi.StateType.CHECKED)]

    def focused(self):
        for accessible in [*self.options.values(), *self.fields.values(), self.command1]:
            if states(accessible).contains(Atspi.StateType.FOCUSED):
                return accessible
        return None

    def expect_selected(self, k):
        eventually(f"{OPTION_CAPTIONS[k]} selected with only its field enabled",
                   lambda: self.checked_options() == [k] and self.enabled_fields() == [k])

    def expect_focus(self, accessible, what):
        eventually(f"the focus on {what}", lambda: self.focused() == accessible)

    def expect_result(self, text):
        eventually(f"the result {text!r} (shown: {self.result()!r})", lambda: self.result() == text)


def pixels_of(place):
    """A place of the window's table (twips) in logical pixels at 96 dpi."""
    return tuple(twips // FACE["window"]["twipsPerPixel"] for twips in place)


def pointer_to(x, y):
    """Moves the pointer and waits until it is there; xdotool's --sync waits
    for a motion, which never comes when the pointer is already in place."""
    shell = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True, timeout=20,
                           capture_output=True, text=True).stdout
    where = dict(line.split("=", 1) for line in shell.split())
    if (int(where["X"]), int(where["Y"])) != (x, y):
        xdotool("mousemove", "--sync", str(x), str(y))


def click(accessible, button=1):
    pointer_to(*centre(accessible))
    xdotool("click", str(button))


def window_pixels(window_id):
    """The window's client area as rows of (red, green, blue) from the X server."""
    ppm = subprocess.run(["import", "-window", window_id, "-depth", "8", "ppm:-"], check=True, timeout=30,
                         capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    check(header is not None, f"unexpected picture {ppm[:20]!r}")
    width, height = int(header[1]), int(header[2])
    data = ppm[header.end():]
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def ink_columns(pixels, top, bottom, left):
    """First and one past the last column, from `left` on, with dark ink
    between two rows."""
    columns = [x for row in pixels[top:bottom] for x, rgb in enumerate(row)
               if x >= left and sum(rgb) < 3 * 100]
    return (min(columns), max(columns) + 1) if columns else None


def report(test):
    """Runs test(), prints PASS or the failure; the exit status."""
    try:
        test()
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("PASS")
    return 0
