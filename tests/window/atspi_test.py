#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the running program from outside, as a user and a screen reader meet
it: real X input (xdotool) and the accessibility tree (AT-SPI).

Run in an X server with its own session bus, for example:
  dbus-run-session -- xvfb-run -a atspi_test.py PATH_TO_VESK --decimal-point ,
"""
import argparse
import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from desktop_testing import (CAPTION, check, children, click, close_window,  # noqa: E402
                             descendants, eventually, extents, find_frame, ink_columns,
                             program_windows, report, states, window_pixels, xdotool)

# Logical-pixel places of the controls in the window's client area.
FIELDS = {1: (128, 56, 41, 19), 2: (128, 80, 41, 19), 3: (128, 104, 41, 19), 4: (128, 128, 41, 19)}
OPTION_TOPS = {1: 56, 2: 80, 3: 104, 4: 128}
FUNCTIONS = {1: "SIN", 2: "COS", 3: "TG", 4: "CTG"}
COMMAND1 = (80, 184, 161, 49)
LABEL5 = (312, 136, 121, 33)
LABEL6 = (328, 72, 89, 49)
# A long result may reach up to a right margin as wide as the left one.
RIGHT_LIMIT = 515 - 56


class Window:
    def __init__(self, frame):
        self.frame = frame
        self.options = {}
        self.fields = {}
        for child in children(frame):
            role, name = child.get_role(), child.get_name()
            if role == Atspi.Role.RADIO_BUTTON:
                k = [k for k, f in FUNCTIONS.items() if f == name]
                check(len(k) == 1, f"unexpected option {name!r}")
                self.options[k[0]] = child
            elif role == Atspi.Role.TEXT:
                k = [k for k, f in FUNCTIONS.items() if name == f"Kąt dla {f} w stopniach"]
                check(len(k) == 1, f"field without its function's name: {name!r}")
                self.fields[k[0]] = child
            elif role == Atspi.Role.PUSH_BUTTON:
                check(name == "OBLICZ", f"unexpected button {name!r}")
                self.command1 = child
            elif role == Atspi.Role.LABEL and extents(child) == LABEL6:
                self.label6 = child
            elif role == Atspi.Role.LABEL:
                self.label5 = child
        check(len(children(frame)) == 11, "the window should hold eleven controls")
        check(len(self.options) == 4 and len(self.fields) == 4, "four options and four fields")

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
        eventually(f"{FUNCTIONS[k]} selected with only its field enabled",
                   lambda: self.checked_options() == [k] and self.enabled_fields() == [k])

    def expect_focus(self, accessible, what):
        eventually(f"the focus on {what}", lambda: self.focused() == accessible)

    def expect_result(self, text):
        eventually(f"the result {text!r} (shown: {self.result()!r})", lambda: self.result() == text)


def related(accessible, relation_type):
    """The targets of one kind of accessible relation of `accessible`."""
    accessible.clear_cache()
    return [r.get_target(i) for r in accessible.get_relation_set()
            if r.get_relation_type() == relation_type for i in range(r.get_n_targets())]


class EventWatch:
    """Listens to the accessibility events EVENTS until close(); on_event()
    sees each of them."""

    EVENTS = ()

    def __init__(self):
        self.listener = Atspi.EventListener.new(self.deliver)
        for event in self.EVENTS:
            self.listener.register(event)

    def deliver(self, event):
        try:
            self.on_event(event)
        except GLib.Error:
            pass  # an object that is gone already

    def close(self):
        for event in self.EVENTS:
            self.listener.deregister(event)


class AnnouncementWatch(EventWatch):
    """What the program tells screen readers as it happens: announcements
    (Qt 6.8 and later) or notifications that show (older Qt)."""

    EVENTS = ("object:announcement", "object:state-changed:showing")

    def __init__(self):
        self.heard = []
        super().__init__()

    def on_event(self, event):
        if event.type == "object:announcement":
            self.heard.append(str(event.any_data))
        elif event.detail1 and event.source.get_role() == Atspi.Role.NOTIFICATION:
            self.heard.append(event.source.get_name())


class MenuWatch(EventWatch):
    """Popup menus are no children of the application on the accessibility
    bus; they are met as they show, their items as they take the focus."""

    EVENTS = ("object:state-changed:showing", "object:state-changed:focused")

    def __init__(self):
        self.shown = []
        self.focused = []
        super().__init__()

    def on_event(self, event):
        if not event.detail1:
            return
        role = event.source.get_role()
        if event.type == "object:state-changed:showing" and role == Atspi.Role.POPUP_MENU:
            self.shown.append(event.source)
        elif event.type == "object:state-changed:focused" and role == Atspi.Role.MENU_ITEM:
            self.focused.append(event.source)

    def open(self, accessible):
        """Right-clicks `accessible`, moves into its menu with Down once it
        shows and returns the menu's items, separators left out."""
        self.shown.clear()
        self.focused.clear()
        click(accessible, 3)
        eventually("the menu to show", lambda: self.shown)
        xdotool("key", "Down")
        item = eventually("an item of the menu in focus", lambda: self.focused and self.focused[-1])
        return [i for i in children(item.get_parent()) if i.get_name()]


def item_texts(items):
    """Item names without their shortcuts."""
    return [i.get_name().split("\t")[0] for i in items]


def long_result_and_menus(w, window_id, number):
    """The longest result on the screen whole, copied from its menu; the
    fields' menu in Polish."""
    click(w.fields[4])
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "20", "--", "-1E-300")
    click(w.command1)
    longest = number("-5.72957795130824E+301")
    w.expect_result(longest)

    # Drawn whole: it keeps Label5's left and top, and its ink ends inside
    # the label, which ends before the window's right margin.
    x, y, width, height = extents(w.label5)
    check((x, y) == LABEL5[:2] and x + width <= RIGHT_LIMIT, f"Label5 at {extents(w.label5)}")
    # The free room between the fields and the result, where the ink starts.
    room = FIELDS[4][0] + FIELDS[4][2] + 20
    pixels = eventually("the result drawn", lambda: (lambda p: p if ink_columns(
        p, y, y + height, room) else None)(window_pixels(window_id)))
    check(len(pixels[0]) == 515, f"window {len(pixels[0])} pixels wide")
    first, end = ink_columns(pixels, y, y + height, room)
    check(x <= first and end < x + width, f"result ink from {first} to {end}, label {x} to {x + width}")
    check(end - first > LABEL5[2], f"result ink only {end - first} wide: cut off?")
    clear = [rgb for row in pixels[y:y + height] for rgb in row[x + width:]]
    check(all(sum(rgb) >= 3 * 100 for rgb in clear), "ink right of the label")

    # Its own menu copies it whole: paste it into a field to see.
    menus = MenuWatch()
    items = menus.open(w.label5)
    check(item_texts(items) == ["Kopiuj"], f"result menu {item_texts(items)}")
    click(items[0])
    eventually("the menu to close", lambda: not states(items[0]).contains(Atspi.StateType.SHOWING))
    click(w.fields[4])
    xdotool("key", "ctrl+a", "ctrl+v")
    text = lambda: Atspi.Text.get_text(w.fields[4], 0, -1)  # noqa: E731
    eventually(f"the result pasted (field: {text()!r})", lambda: text() == longest)

    # Ctrl+C on OBLICZ copies it too.
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("key", "Tab")
    w.expect_focus(w.command1, "OBLICZ")
    xdotool("key", "ctrl+c")
    click(w.fields[4])
    xdotool("key", "ctrl+v")
    eventually(f"the result pasted after Ctrl+C (field: {text()!r})", lambda: text() == longest)

    # The fields' own menu speaks Polish.
    items = menus.open(w.fields[4])
    names = item_texts(items)
    check(names == ["Cofnij", "Przywróć", "Wytnij", "Skopiuj", "Wklej", "Usuń", "Zaznacz wszystko"],
          f"field menu {names}")
    xdotool("key", "Escape")
    eventually("the menu to close", lambda: not states(items[0]).contains(Atspi.StateType.SHOWING))
    menus.close()


def run(vesk, point, result_on_oblicz):
    number = lambda text: text.replace(".", point)  # noqa: E731
    Atspi.get_desktop(0)  # starts the registry before the program looks for it
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([vesk], env=env)
    try:
        window_id = eventually("the window", lambda: program_windows(program.pid), 30)[0]
        # No window manager runs: give the window the input focus directly.
        xdotool("windowfocus", "--sync", window_id)
        w = Window(eventually("the frame on the accessibility bus", find_frame, 30))

        # The first view.
        check(w.label6.get_name() == "WYNIK", "heading WYNIK")
        check(w.result() == "", "empty result at start")
        w.expect_selected(1)
        w.expect_focus(w.fields[1], "Text1")
        for k, place in FIELDS.items():
            check(extents(w.fields[k]) == place, f"Text{k} at {extents(w.fields[k])}")
            x, y, width, height = extents(w.options[k])
            check((x, y) == (56, OPTION_TOPS[k]) and height == 17, f"Option{k} at {(x, y)}")
        check(extents(w.command1) == COMMAND1, f"Command1 at {extents(w.command1)}")
        check(extents(w.label5) == LABEL5, f"Label5 at {extents(w.label5)}")
        check(not states(w.label5).contains(Atspi.StateType.FOCUSABLE), "Label5 focusable")
        # The heading labels the result for screen readers.
        check(related(w.label5, Atspi.RelationType.LABELLED_BY) == [w.label6],
              "Label5 not labelled by Label6")
        check(related(w.label6, Atspi.RelationType.LABEL_FOR) == [w.label5],
              "Label6 not the label for Label5")
        check(w.command1.get_description() == "", "a result heard on OBLICZ before any")

        # Typing, Tab over the disabled fields, Space on OBLICZ: the result
        # is shown and told to screen readers as it appears.
        announcements = AnnouncementWatch()
        xdotool("type", "--delay", "20", "30")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ after one Tab from Text1")
        xdotool("key", "space")
        w.expect_result(number("0.5"))
        eventually(f"the result announced (told: {announcements.heard})",
                   lambda: announcements.heard == ["WYNIK " + number("0.5")])
        announcements.close()
        # Without announcements, whoever lands on OBLICZ hears the result with it.
        described = "WYNIK " + number("0.5") if result_on_oblicz else ""
        eventually(f"OBLICZ's description {described!r}",
                   lambda: w.command1.get_description() == described)

        # A click on TG, typing into its field, Enter there presses nothing.
        click(w.options[3])
        w.expect_selected(3)
        click(w.fields[3])
        w.expect_focus(w.fields[3], "Text3")
        xdotool("type", "--delay", "20", "60")
        xdotool("key", "Return")
        # Home after Return: once the caret is home, Return has been handled.
        xdotool("key", "Home")
        eventually("the caret at the start of Text3",
                   lambda: Atspi.Text.get_caret_offset(w.fields[3]) == 0)
        check(w.result() == number("0.5"), "Enter in a field pressed OBLICZ")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ")
        xdotool("key", "Return")
        w.expect_result(number("1.73"))

        # Tab into the group at its selected button; arrows select and wrap.
        xdotool("key", "Tab")
        w.expect_focus(w.options[3], "TG, the selected option")
        xdotool("key", "Down")
        w.expect_selected(4)
        w.expect_focus(w.options[4], "CTG")
        xdotool("key", "Right")
        w.expect_selected(1)
        xdotool("key", "Up")
        w.expect_selected(4)
        xdotool("key", "Tab")
        w.expect_focus(w.fields[4], "Text4")
        xdotool("type", "--delay", "20", "0.5")
        xdotool("key", "Tab", "space")
        w.expect_result(number("114.59"))

        # A decimal comma in the angle ends the number: CTG of 0 fails. The
        # message is modal, names the failure and changes nothing.
        click(w.fields[4])
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "20", "0,5")
        click(w.command1)
        app = w.frame.get_application()

        def message_box():
            for top in children(app):
                if top.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG) and \
                        states(top).contains(Atspi.StateType.SHOWING):
                    return top
            return None

        box = eventually("the failure message", message_box)
        check(box.get_name() == CAPTION, f"message title {box.get_name()!r}")
        texts = [c.get_name() for c in children(box)]
        check("Dzielenie przez zero." in texts, f"message texts {texts}")
        ok = [c for c in descendants(box) if c.get_role() == Atspi.Role.PUSH_BUTTON]
        check(len(ok) == 1, "one button in the message")
        click(ok[0])
        eventually("the message to go", lambda: message_box() is None)
        check(program.poll() is None, "the program ended after the failure message")
        check(w.result() == number("114.59"), "the result changed after the failure")
        w.expect_selected(4)

        long_result_and_menus(w, window_id, number)

        # Closing the window ends the program cleanly.
        close_window(window_id)
        status = program.wait(timeout=20)
        check(status == 0, f"exit status {status}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vesk")
    parser.add_argument("--decimal-point", default=".")
    parser.add_argument("--result-on-oblicz", choices=["yes", "no"], default="yes",
                        help="OBLICZ's description tells the result (Qt before 6.8)")
    args = parser.parse_args()
    return report(lambda: run(args.vesk, args.decimal_point, args.result_on_oblicz == "yes"))


if __name__ == "__main__":
    sys.exit(main())
