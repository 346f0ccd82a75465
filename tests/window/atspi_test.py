#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the running program from outside, as a user and a screen reader meet
it: real X input (xdotool) and the accessibility tree (AT-SPI). Each test
starts the program afresh and ends it, as Qt Test and GoogleTest cases start
from a new window.

Run in an X server with its own session bus, for example:
  dbus-run-session -- xvfb-run -a atspi_test.py PATH_TO_VESK --decimal-point ,
One test by its name: atspi_test.py PATH_TO_VESK AtspiTest.test_failure_message
"""
import argparse
import os
import subprocess
import sys
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from desktop_testing import (CAPTION, FACE, GOLDEN, OPTION_CAPTIONS, Window, children, click,  # noqa: E402
                             close_window, descendants, eventually, extents, find_frame,
                             ink_columns, option_of, pixels_of, program_windows, states,
                             window_pixels, xdotool)

# Set from the command line in main().
VESK = None
DECIMAL_POINT = "."
RESULT_ON_OBLICZ = True

# The window's places from its table, in logical pixels.
TG, CTG = option_of("Tg"), option_of("Ctg")
OPTIONS = {k: pixels_of(option["option"]) for k, option in enumerate(FACE["options"], start=1)}
FIELDS = {k: pixels_of(option["text"]) for k, option in enumerate(FACE["options"], start=1)}
COMMAND1 = pixels_of(FACE["window"]["Command1"])
LABEL5 = pixels_of(FACE["window"]["Label5"]["place"])
CLIENT_WIDTH = FACE["window"]["client"][0] // FACE["window"]["twipsPerPixel"]
# A long result may reach up to a right margin as wide as the left one.
RIGHT_LIMIT = CLIENT_WIDTH - FACE["longResult"]["rightMarginTwips"] // FACE["window"]["twipsPerPixel"]
HEARD = GOLDEN["heading"] + " "
# Each function of 20 degrees as the result shows it: no two alike, and none
# the sine of 30 (0.5).
VALUES_OF_20 = {"Sin": "0.34", "Cos": "0.94", "Tg": "0.36", "Ctg": "2.75"}


def number(text):
    """A number as the result shows it, with the locale's decimal point."""
    return text.replace(".", DECIMAL_POINT)


def in_locale(text):
    """A result of the golden copy, written in pl_PL, as this locale writes it."""
    return text.replace(",", DECIMAL_POINT)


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


class ProgramTest(unittest.TestCase):
    """Each test meets a freshly started program, focused, its window found."""

    def setUp(self):
        Atspi.get_desktop(0)  # starts the registry before the program looks for it
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.program = subprocess.Popen([VESK], env=env)
        self.addCleanup(self.end_program)
        self.window_id = eventually("the window", lambda: program_windows(self.program.pid), 30)[0]
        # No window manager runs: give the window the input focus directly.
        xdotool("windowfocus", "--sync", self.window_id)
        self.w = Window(eventually("the frame on the accessibility bus", find_frame, 30))
        self.w.expect_focus(self.w.fields[1], "Text1")

    def end_program(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()

    def type_into(self, k, text):
        """Replaces field k's text, typed as a user does."""
        click(self.w.fields[k])
        self.w.expect_focus(self.w.fields[k], f"Text{k}")
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("type", "--delay", "20", "--", text)

    def message_box(self):
        for top in children(self.w.frame.get_application()):
            if top.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG) and \
                    states(top).contains(Atspi.StateType.SHOWING):
                return top
        return None

    def dismiss_message(self, text):
        """The failure message on show is `text` in the window's caption; its
        one button closes it and the program carries on."""
        box = eventually("the failure message", self.message_box)
        self.assertEqual(box.get_name(), CAPTION, "the message's title")
        texts = [c.get_name() for c in children(box)]
        self.assertIn(text, texts, f"the message's texts, the golden copy says {text!r}")
        ok = [c for c in descendants(box) if c.get_role() == Atspi.Role.PUSH_BUTTON]
        self.assertEqual(len(ok), 1, "one button in the message")
        click(ok[0])
        eventually("the message to go", lambda: self.message_box() is None)
        self.assertIsNone(self.program.poll(), "the program ended after the failure message")


class AtspiTest(ProgramTest):
    def test_first_view(self):
        w = self.w
        self.assertEqual(w.label6.get_name(), GOLDEN["heading"])
        self.assertEqual(w.result(), "", "empty result at start")
        w.expect_selected(1)
        for k, place in FIELDS.items():
            self.assertEqual(extents(w.fields[k]), place, f"Text{k}")
            # A button's own extents end with its caption: its left, top and height.
            x, y, _, height = extents(w.options[k])
            self.assertEqual((x, y, height), (OPTIONS[k][0], OPTIONS[k][1], OPTIONS[k][3]), f"Option{k}")
        self.assertEqual(extents(w.command1), COMMAND1)
        self.assertEqual(extents(w.label5), LABEL5)
        self.assertFalse(states(w.label5).contains(Atspi.StateType.FOCUSABLE), "Label5 focusable")
        # The heading labels the result for screen readers.
        self.assertEqual(related(w.label5, Atspi.RelationType.LABELLED_BY), [w.label6])
        self.assertEqual(related(w.label6, Atspi.RelationType.LABEL_FOR), [w.label5])
        self.assertEqual(w.command1.get_description(), "", "a result heard on OBLICZ before any")

    def test_result_told_as_it_appears(self):
        """Typing, Tab over the disabled fields, Space on OBLICZ: the result is
        shown and told to screen readers as it appears. Then 60, and 60 again:
        three results told, each once, the same one again included."""
        w = self.w
        announcements = AnnouncementWatch()
        self.addCleanup(announcements.close)
        xdotool("type", "--delay", "20", "30")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ after one Tab from Text1")
        xdotool("key", "space")
        w.expect_result(number("0.5"))
        eventually(f"the result announced (told: {announcements.heard})",
                   lambda: announcements.heard == [HEARD + number("0.5")])
        # Without announcements, whoever lands on the compute button hears the
        # result with it.
        described = HEARD + number("0.5") if RESULT_ON_OBLICZ else ""
        eventually(f"OBLICZ's description {described!r}",
                   lambda: w.command1.get_description() == described)
        self.type_into(1, "60")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ after one Tab from Text1")
        xdotool("key", "space")
        w.expect_result(number("0.87"))
        xdotool("key", "space")
        heard = [HEARD + number("0.5"), HEARD + number("0.87"), HEARD + number("0.87")]
        eventually(f"{heard} told (told: {announcements.heard})", lambda: announcements.heard == heard)

    def test_enter_presses_oblicz_only(self):
        """A click on TG, typing into its field: Enter there presses nothing,
        Enter on OBLICZ computes."""
        w = self.w
        click(w.options[TG])
        w.expect_selected(TG)
        self.type_into(TG, "60")
        xdotool("key", "Return")
        # Home after Return: once the caret is home, Return has been handled.
        xdotool("key", "Home")
        eventually("the caret at the start of the field",
                   lambda: Atspi.Text.get_caret_offset(w.fields[TG]) == 0)
        self.assertEqual(w.result(), "", "Enter in a field pressed OBLICZ")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ")
        xdotool("key", "Return")
        w.expect_result(number("1.73"))

    def test_arrow_keys_select_and_wrap(self):
        """Tab into the group at its selected button; arrows select and wrap."""
        w = self.w
        last = len(OPTIONS)
        xdotool("key", "Tab", "Tab")
        w.expect_focus(w.options[1], "SIN, the selected option")
        xdotool("key", "Up")
        w.expect_selected(last)
        w.expect_focus(w.options[last], "the last option")
        xdotool("key", "Right")
        w.expect_selected(1)
        xdotool("key", "Down")
        w.expect_selected(2)
        xdotool("key", "Left")
        w.expect_selected(1)
        # From the cotangent's option, Tab reaches its field and the compute
        # button.
        for _ in range((1 - CTG) % last):
            xdotool("key", "Up")
        w.expect_selected(CTG)
        xdotool("key", "Tab")
        w.expect_focus(w.fields[CTG], "the CTG field")
        xdotool("type", "--delay", "20", "0.5")
        xdotool("key", "Tab", "space")
        w.expect_result(number("114.59"))

    def test_toggle_action_selects(self):
        """An option's own accessible action, Toggle (what screen readers'
        activate command, voice control and switch access use), selects its
        function: its field becomes the live one, and OBLICZ computes that
        function of that field, not SIN of the angle left in Text1."""
        w = self.w
        xdotool("type", "--delay", "20", "30")
        for k in (TG, option_of("Cos"), CTG):
            with self.subTest(option=OPTION_CAPTIONS[k]):
                option = w.options[k]
                names = [option.get_action_name(i) for i in range(option.get_n_actions())]
                self.assertIn("Toggle", names, f"{OPTION_CAPTIONS[k]}'s actions")
                option.do_action(names.index("Toggle"))
                w.expect_selected(k)
                self.type_into(k, "20")
                click(w.command1)
                w.expect_result(number(VALUES_OF_20[GOLDEN["options"][k - 1]["function"]]))
                w.expect_selected(k)

    def test_failure_message(self):
        """A decimal comma in the angle ends the number: CTG of 0 fails. The
        message is modal, names the failure and changes nothing."""
        w = self.w
        click(w.options[CTG])
        self.type_into(CTG, "0.5")
        click(w.command1)
        w.expect_result(number("114.59"))
        self.type_into(CTG, "0,5")
        click(w.command1)
        self.dismiss_message(GOLDEN["divisionByZero"])
        self.assertEqual(w.result(), number("114.59"), "the result changed after the failure")
        w.expect_selected(CTG)

    def test_longest_result_whole_and_copied(self):
        """The longest result on the screen whole, copied from its own menu and
        with Ctrl+C on OBLICZ."""
        w = self.w
        click(w.options[CTG])
        self.type_into(CTG, "-1E-300")
        click(w.command1)
        longest = number("-5.72957795130824E+301")
        w.expect_result(longest)

        # Drawn whole: it keeps Label5's left and top, and its ink ends inside
        # the label, which ends before the window's right margin.
        x, y, width, height = extents(w.label5)
        self.assertTrue((x, y) == LABEL5[:2] and x + width <= RIGHT_LIMIT, f"Label5 at {extents(w.label5)}")
        # The free room between the fields and the result, where the ink starts.
        room = FIELDS[CTG][0] + FIELDS[CTG][2] + 20
        pixels = eventually("the result drawn", lambda: (lambda p: p if ink_columns(
            p, y, y + height, room) else None)(window_pixels(self.window_id)))
        self.assertEqual(len(pixels[0]), CLIENT_WIDTH, "the window's width")
        first, end = ink_columns(pixels, y, y + height, room)
        self.assertTrue(x <= first and end < x + width,
                        f"result ink from {first} to {end}, label {x} to {x + width}")
        self.assertGreater(end - first, LABEL5[2], "result ink no wider than the label: cut off?")
        clear = [rgb for row in pixels[y:y + height] for rgb in row[x + width:]]
        self.assertTrue(all(sum(rgb) >= 3 * 100 for rgb in clear), "ink right of the label")

        # Its own menu copies it whole: paste it into a field to see.
        menus = MenuWatch()
        self.addCleanup(menus.close)
        items = menus.open(w.label5)
        self.assertEqual(item_texts(items), [FACE["copy"]], "the result's menu")
        click(items[0])
        eventually("the menu to close", lambda: not states(items[0]).contains(Atspi.StateType.SHOWING))
        click(w.fields[CTG])
        xdotool("key", "ctrl+a", "ctrl+v")
        text = lambda: Atspi.Text.get_text(w.fields[CTG], 0, -1)  # noqa: E731
        eventually(f"the result pasted (field: {text()!r})", lambda: text() == longest)

        # Ctrl+C on the compute button copies it too.
        xdotool("key", "ctrl+a", "BackSpace")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ")
        xdotool("key", "ctrl+c")
        click(w.fields[CTG])
        xdotool("key", "ctrl+v")
        eventually(f"the result pasted after Ctrl+C (field: {text()!r})", lambda: text() == longest)

    def test_fields_menu_in_polish(self):
        # Some text, so that the menu has an item to move to (Select all).
        xdotool("type", "--delay", "20", "30")
        menus = MenuWatch()
        self.addCleanup(menus.close)
        items = menus.open(self.w.fields[1])
        self.assertEqual(item_texts(items),
                         ["Cofnij", "Przywróć", "Wytnij", "Skopiuj", "Wklej", "Usuń", "Zaznacz wszystko"])
        xdotool("key", "Escape")
        eventually("the menu to close", lambda: not states(items[0]).contains(Atspi.StateType.SHOWING))

    def test_each_caption_computes_its_golden_value(self):
        """Each option, met by its caption as the golden copy has it, with its
        field beside it: the golden copy's angle gives its value; then the
        two messages as it has them."""
        w = self.w
        for k, golden in enumerate(GOLDEN["options"], start=1):
            with self.subTest(option=golden["caption"]):
                click(w.options[k])
                w.expect_selected(k)
                self.type_into(k, golden["angle"])
                click(w.command1)
                expected = in_locale(golden["result"])
                eventually(f"{golden['caption']} ({golden['function']}) of {golden['angle']}: "
                           f"the golden copy says {expected!r}, the window shows {w.result()!r}",
                           lambda: w.result() == expected)
        ctg = option_of("Ctg")
        click(w.options[ctg])
        self.type_into(ctg, "0")
        click(w.command1)
        self.dismiss_message(GOLDEN["divisionByZero"])
        click(w.options[1])
        self.type_into(1, "1E309")
        click(w.command1)
        self.dismiss_message(GOLDEN["overflow"])

    def test_text_from_an_assistive_tool(self):
        """Text set into the live field through its accessible text while the
        focus is on OBLICZ: the field shows its start, and OBLICZ computes it."""
        w = self.w
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ after one Tab from Text1")
        angle = "-30.000000001"
        self.assertTrue(Atspi.EditableText.set_text_contents(w.fields[1], angle))
        text = lambda: Atspi.Text.get_text(w.fields[1], 0, -1)  # noqa: E731
        eventually(f"the text set (field: {text()!r})", lambda: text() == angle)
        self.assertEqual(Atspi.Text.get_caret_offset(w.fields[1]), 0, "the field's start in sight")
        xdotool("key", "space")
        w.expect_result(number("-0.5"))

    def test_closing_ends_the_program(self):
        close_window(self.window_id)
        self.assertEqual(self.program.wait(timeout=20), 0, "the exit status")


class PolishKeyboardTest(ProgramTest):
    """Under the Polish keyboard layout, set in this test's own X server
    before the program starts: the keypad's decimal key gives a comma there
    (KP_Separator), and in an angle it types the period."""

    def setUp(self):
        query = subprocess.run(["setxkbmap", "-query"], check=True, capture_output=True, text=True,
                               timeout=20).stdout
        layout = dict(line.split(":", 1) for line in query.splitlines() if ":" in line)["layout"]
        subprocess.run(["setxkbmap", "pl"], check=True, timeout=20)
        self.addCleanup(subprocess.run, ["setxkbmap", layout.strip()], check=True, timeout=20)
        super().setUp()

    def test_keypad_decimal_key(self):
        w = self.w
        xdotool("key", "KP_3", "KP_0", "KP_Separator", "KP_5")
        text = lambda: Atspi.Text.get_text(w.fields[1], 0, -1)  # noqa: E731
        eventually(f"30.5 in the field (field: {text()!r})", lambda: text() == "30.5")
        # The main keyboard's comma is still a comma, which ends the number.
        xdotool("key", "comma")
        eventually(f"a comma after it (field: {text()!r})", lambda: text() == "30.5,")
        xdotool("key", "Tab")
        w.expect_focus(w.command1, "OBLICZ after one Tab from Text1")
        xdotool("key", "space")
        w.expect_result(number("0.51"))


def main():
    global VESK, DECIMAL_POINT, RESULT_ON_OBLICZ
    parser = argparse.ArgumentParser()
    parser.add_argument("vesk")
    parser.add_argument("--decimal-point", default=".")
    parser.add_argument("--result-on-oblicz", choices=["yes", "no"], default="yes",
                        help="OBLICZ's description tells the result (Qt before 6.8)")
    args, tests = parser.parse_known_args()
    VESK = os.path.abspath(args.vesk)
    DECIMAL_POINT = args.decimal_point
    RESULT_ON_OBLICZ = args.result_on_oblicz == "yes"
    unittest.main(argv=[sys.argv[0], "-v", *tests])


if __name__ == "__main__":
    main()
