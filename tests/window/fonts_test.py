#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the running program under fonts larger or wider than the ones its
layout was drawn for, from outside: the controls' places from the
accessibility tree (AT-SPI) and the text as the X server shows it.

  dejavu-only   a fontconfig that offers only the DejaVu faces ("Arial" is
                DejaVu Sans Bold, wider than Liberation Sans);
  font-dpi-144  QT_FONT_DPI=144 with high-DPI scaling off (every font half
                as large again, the places not scaled);
  gnome-20pt    GNOME's platform theme (Qt's gtk3 theme) with a 20-point
                desktop font, as people with low vision set it;
  gnome-26pt-small-screen
                the same with 26 points on a small laptop's screen of 1024x600,
                which cannot hold the window those points ask for: the window
                fits it, its fonts made smaller.

Under each: every control inside the window and none over another; every
caption, "WYNIK", a short result and typed digits drawn whole (clear of their
control's edges and as wide as the same text drawn alone in the same font file,
the large labels' at their points grown as the window grows); each field
shows the digits it shows at the default fonts; every form of result whole;
the failure message whole; the window with a frame on the screen.

  no-font       a fontconfig that offers no font at all: the program ends at
                once with a one-line message and status 1, its memory bounded.

Run in an X server of 1024x768 (1024x600 for the small screen) with its own
session bus and home, for example:
  tests/isolated.sh --x11 --bus -- fonts_test.py PATH_TO_VESK --condition gnome-20pt
With --screenshot FILE it also saves the window showing the longest result.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from desktop_testing import (FACE, GOLDEN, OPTION_CAPTIONS, Failure, Window, check,  # noqa: E402
                             children, click, eventually, extents, find_frame, option_of,
                             ink_columns, program_windows, report, states, window_pixels,
                             xdotool)

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU_ONLY_FONTS = os.path.join(HERE, "dejavu-only-fonts.conf")
NO_FONTS = os.path.join(HERE, "no-fonts.conf")
# The controls' fonts under each condition: their family as fontconfig is
# asked for it, their size in points and the resolution they are drawn at.
# The heading and the result grow by the window's scale where the controls' larger
# font makes the window grow; where only their own wider face does, or the
# resolution already enlarges every font, they keep their points. Where the
# screen cannot hold what the points ask for, every font of the window is made
# smaller by one factor (the program's layout log tells the sizes it took).
CONDITIONS = {
    "dejavu-only": {"points": 9, "dpi": 96, "labels grow": False},
    "font-dpi-144": {"points": 9, "dpi": 144, "labels grow": False},
    "gnome-20pt": {"points": 20, "dpi": 96, "labels grow": True},
    "gnome-26pt-small-screen": {"points": 26, "dpi": 96, "labels grow": True, "made smaller": True},
}
# Below this a program without fonts has not run away (it used 0.9 to 1.9 GB
# when it did); the calculator itself needs a tenth of it.
NO_FONT_MEMORY_KB = 200 * 1024
NO_FONT_SECONDS = 20
CONTROL_FAMILY = "Sans Serif"
HEADING_FAMILY = FACE["window"]["labelFamily"] + ":bold"
LABEL6_POINTS = FACE["window"]["Label6"]["points"]
LABEL5_POINTS = FACE["window"]["Label5"]["points"]
# What a field shows whole at the default fonts (kFieldDigits in src/window/layout.h).
FIELD_DIGITS = 4
DRAWN_SIZE = tuple(twips // FACE["window"]["twipsPerPixel"] for twips in FACE["window"]["client"])
# The frame a window manager adds: borders and a title bar, generously; a
# title bar at least two lines of the desktop's font tall.
FRAME_WIDTH, FRAME_HEIGHT = 2 * 8, 40 + 8
# Ink is what is darker than this (the sum of red, green and blue): text, not
# the styles' grey frames and indicators.
INK = 3 * 100


def prepare(condition, env):
    """Sets up the condition in `env`; its files go to the test's own folders."""
    if condition == "dejavu-only":
        check(os.path.isdir("/usr/share/fonts/truetype/dejavu"), "no DejaVu fonts (fonts-dejavu-core)")
        env["FONTCONFIG_FILE"] = DEJAVU_ONLY_FONTS
    elif condition == "font-dpi-144":
        env.update(QT_FONT_DPI="144", QT_ENABLE_HIGHDPI_SCALING="0")
    elif condition.startswith("gnome-"):
        family = "Cantarell" if "Cantarell" in subprocess.run(
            ["fc-list", ":", "family"], capture_output=True, text=True, check=True).stdout else "DejaVu Sans"
        settings = os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "settings.ini"), "w") as file:
            file.write(f"[Settings]\ngtk-font-name = {family} {CONDITIONS[condition]['points']}\n")
        env.update(QT_QPA_PLATFORMTHEME="gtk3")
        global CONTROL_FAMILY
        CONTROL_FAMILY = family


def font_file(pattern, env):
    return subprocess.run(["fc-match", "-f", "%{file}", pattern], env=env, capture_output=True,
                          text=True, check=True, timeout=20).stdout


def drawn_alone(text, file, points, dpi):
    """`text` drawn alone in the font `file` by ImageMagick: its rows of
    pixels, as tall as a line of the font."""
    ppm = subprocess.run(["convert", "-density", str(dpi), "-pointsize", str(points), "-font", file,
                          f"label:{text}", "-depth", "8", "ppm:-"], check=True, timeout=30,
                         capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    width, height = int(header[1]), int(header[2])
    data = ppm[header.end():]
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def reference_ink_width(text, file, points, dpi):
    """The ink width of `text` drawn alone in the font `file`."""
    pixels = drawn_alone(text, file, points, dpi)
    first, end = ink_columns(pixels, 0, len(pixels), 0)
    return end - first


def screen_size():
    """The X server's screen, in pixels."""
    width, height = subprocess.run(["xdotool", "getdisplaygeometry"], check=True, timeout=20,
                                   capture_output=True, text=True).stdout.split()
    return int(width), int(height)


def laid_out(log_path):
    """The controls' points and the large labels' scale of the window's last
    layout, from the program's layout log (vesk.layout.debug)."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        lines = [line for line in log if "vesk.layout: scale " in line]
    check(lines, f"no layout in the program's log {log_path}")
    found = re.search(r"large labels ([0-9.]+), client area .* fonts [^,]*,([0-9.e+-]+),", lines[-1])
    check(found is not None, f"unexpected layout line {lines[-1]!r}")
    return float(found[2]), float(found[1])


def ink_box(pixels, box):
    """The bounding box (left, top, right, bottom, exclusive) of the ink inside `box`."""
    x, y, width, height = box
    inked = [(i, j) for j in range(y, y + height) for i in range(x, x + width)
             if sum(pixels[j][i]) < INK]
    check(inked, f"no ink in {box}")
    return (min(i for i, _ in inked), min(j for _, j in inked),
            max(i for i, _ in inked) + 1, max(j for _, j in inked) + 1)


def check_text_whole(pixels, box, what, reference, inset=0):
    """The ink in `box` stays clear of its edges (less `inset` for a frame;
    a glyph with no left bearing may start at the left edge) and is as wide as
    the reference drawing: no glyph cut, none lost."""
    x, y, width, height = box
    left, top, right, bottom = ink_box(pixels, (x + inset, y + inset, width - 2 * inset,
                                                height - 2 * inset))
    check(left >= x + inset and right < x + width - inset and top > y + inset and
          bottom < y + height - inset,
          f"{what}: ink {left},{top} to {right},{bottom} touches the edges of {box}")
    drawn = right - left
    check(abs(drawn - reference) <= max(3, reference * 0.06),
          f"{what}: ink {drawn} px wide, drawn alone {reference} px")
    print(f"{what}: ink {drawn} px wide in {box}, drawn alone {reference} px")


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_places(w, client):
    """Every control inside the client area, none over another."""
    places = {name: extents(control) for name, control in w.controls().items()}
    for name, place in places.items():
        check(inside(place, (0, 0, *client)), f"{name} at {place}, outside the window {client}")
    names = list(places)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            check(not overlap(places[a], places[b]), f"{a} {places[a]} over {b} {places[b]}")
    return places


def compute(w, k, angle):
    click(w.options[k])
    eventually(f"{OPTION_CAPTIONS[k]} selected",
               lambda: states(w.options[k]).contains(Atspi.StateType.CHECKED))
    click(w.fields[k])
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("type", "--delay", "20", "--", angle)
    click(w.command1)


def check_result(w, window_id, client, text, right_limit):
    """The result `text` inside Label5, which ends before the right margin;
    the controls' places."""
    eventually(f"the result {text!r} (shown: {w.result()!r})", lambda: w.result() == text)
    places = check_places(w, client)
    x, y, width, height = places["Label5"]
    check(x + width <= right_limit, f"Label5 at {places['Label5']} past the right margin {right_limit}")
    pixels = window_pixels(window_id)
    left, top, right, bottom = ink_box(pixels, (x, y, client[0] - x, height))
    check(x < left and right < x + width and top > y and bottom < y + height,
          f"{text}: ink {left},{top} to {right},{bottom} not clear inside Label5 {places['Label5']}")
    print(f"{text}: ink {right - left} x {bottom - top} px in Label5 {places['Label5']}")
    return places


def run(vesk, condition, point, screenshot):
    number = lambda text: text.replace(".", point)  # noqa: E731
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_LOGGING_RULES="vesk.layout.debug=true")
    prepare(condition, env)
    fonts = CONDITIONS[condition]
    control_file = font_file(CONTROL_FAMILY, env)
    heading_file = font_file(HEADING_FAMILY, env)
    screen = screen_size()
    print(f"{condition}: controls in {control_file} at {fonts['points']} pt, "
          f"WYNIK in {heading_file}, {fonts['dpi']} dpi, a screen of {screen[0]}x{screen[1]}")

    Atspi.get_desktop(0)
    log_path = os.path.join(tempfile.mkdtemp(), "vesk.log")
    with open(log_path, "wb") as log:
        program = subprocess.Popen([vesk], env=env, stderr=log)
    try:
        window_id = eventually("the window", lambda: program_windows(program.pid), 30)[0]
        xdotool("windowfocus", "--sync", window_id)
        w = Window(eventually("the frame on the accessibility bus", find_frame, 30))

        points, laid_out_labels = laid_out(log_path)
        frame_height = FRAME_HEIGHT
        if fonts.get("made smaller"):
            # The screen could not hold what the desktop's points ask for.
            check(points < fonts["points"],
                  f"the controls at {points} pt, not made smaller than {fonts['points']} pt")
            line = len(drawn_alone("Ag", control_file, fonts["points"], fonts["dpi"]))
            frame_height = max(FRAME_HEIGHT, 2 * line + 2 * 8)
            print(f"the window's fonts made smaller: controls at {points:.2f} pt, "
                  f"the large labels at {laid_out_labels:.3f} times their points; "
                  f"a title bar of {frame_height - 2 * 8} px allowed for")
        else:
            check(points == fonts["points"], f"the controls at {points} pt, not {fonts['points']} pt")

        # The condition holds: the fields' text is as tall as the font asked for.
        xdotool("type", "--delay", "20", "8" * FIELD_DIGITS)
        text = lambda: Atspi.Text.get_text(w.fields[1], 0, -1)  # noqa: E731
        eventually("the digits typed", lambda: text() == "8" * FIELD_DIGITS)
        first = Atspi.Text.get_character_extents(w.fields[1], 0, Atspi.CoordType.WINDOW)
        last = Atspi.Text.get_character_extents(w.fields[1], FIELD_DIGITS - 1,
                                                Atspi.CoordType.WINDOW)
        pixels_per_em = points * fonts["dpi"] / 72
        check(1.05 * pixels_per_em <= first.height <= 1.4 * pixels_per_em,
              f"a line of the field {first.height} px high, the font {pixels_per_em:.1f} px: "
              "the condition is not in effect (GNOME's theme needs qt6-gtk-platformtheme: "
              "tools/deps.sh test)")

        # The window grew, and with a frame fits the screen.
        pixels = window_pixels(window_id)
        client = (len(pixels[0]), len(pixels))
        scale = client[0] / DRAWN_SIZE[0]
        label_scale = scale if fonts["labels grow"] else 1
        if fonts.get("made smaller"):
            label_scale = laid_out_labels
        print(f"client area {client[0]} x {client[1]} px, scale {scale:.3f}, "
              f"WYNIK and the result at {label_scale:.3f} times their points")
        check(client[0] > DRAWN_SIZE[0] and client[1] > DRAWN_SIZE[1],
              f"the window {client} did not grow for the larger fonts")
        check(client[0] + FRAME_WIDTH <= screen[0] and client[1] + frame_height <= screen[1],
              f"the window {client} with a frame does not fit a {screen} screen")
        places = check_places(w, client)

        # Each field shows its digits whole, tops and bottoms clear of the
        # frame. Qt gives a character's extents from the field's corner, not
        # from where the text is drawn: their span and height are judged here,
        # and where the ink lands below.
        field = places["Text1"]
        span = last.x + last.width - first.x
        check(first.x >= field[0] and span <= field[2] - 2 and first.height <= field[3] - 2,
              f"{FIELD_DIGITS} digits {span} x {first.height} px from {first.x}, "
              f"Text1 {field}")
        xdotool("key", "Tab")  # the caret away from the digits
        eventually("OBLICZ in focus", lambda: states(w.command1).contains(Atspi.StateType.FOCUSED))
        pixels = window_pixels(window_id)
        check_text_whole(pixels, field, "digits in Text1",
                         reference_ink_width("8" * FIELD_DIGITS, control_file, points,
                                             fonts["dpi"]), inset=1)

        # Captions and the heading whole. An option's ink starts at its
        # indicator's dot when checked: the first is judged once another is.
        first_caption = OPTION_CAPTIONS[1]
        for k in range(2, len(OPTION_CAPTIONS) + 1):
            check_text_whole(pixels, places[OPTION_CAPTIONS[k]], OPTION_CAPTIONS[k],
                             reference_ink_width(OPTION_CAPTIONS[k], control_file, points,
                                                 fonts["dpi"]))
        button = GOLDEN["compute"]
        check_text_whole(pixels, places[button], button,
                         reference_ink_width(button, control_file, points, fonts["dpi"]),
                         inset=2)
        heading = GOLDEN["heading"]
        check_text_whole(pixels, places[heading], heading,
                         reference_ink_width(heading, heading_file, LABEL6_POINTS * label_scale,
                                             fonts["dpi"]))

        # A short result at its full size, then every form of result whole: a
        # 15-digit integer, the longest one.
        right_limit = client[0] - places[first_caption][0]
        compute(w, option_of("Ctg"), "0.5")
        short = number("114.59")
        places = check_result(w, window_id, client, short, right_limit)
        check_text_whole(window_pixels(window_id), places["Label5"], "the result " + short,
                         reference_ink_width(short, heading_file, LABEL5_POINTS * label_scale,
                                             fonts["dpi"]))
        compute(w, option_of("Tg"), "90")
        check_result(w, window_id, client, "618986325617924", right_limit)
        pixels = window_pixels(window_id)
        check_text_whole(pixels, places[first_caption], first_caption,
                         reference_ink_width(first_caption, control_file, points,
                                             fonts["dpi"]))
        compute(w, option_of("Ctg"), "-1E-300")
        check_result(w, window_id, client, number("-5.72957795130824E+301"), right_limit)
        if screenshot:
            subprocess.run(["import", "-window", window_id, "-strip", screenshot], check=True,
                           timeout=30)

        # A failure: the message whole on the screen, its text inside it.
        compute(w, option_of("Ctg"), "0")
        app = w.frame.get_application()

        def message_box():
            for top in children(app):
                if top.get_role() in (Atspi.Role.ALERT, Atspi.Role.DIALOG) and \
                        states(top).contains(Atspi.StateType.SHOWING):
                    return top
            return None

        box = eventually("the failure message", message_box)
        frame = box.get_extents(Atspi.CoordType.SCREEN)
        frame = (frame.x, frame.y, frame.width, frame.height)
        check(inside(frame, (0, 0, *screen)), f"the message at {frame}, off the screen")
        label = [c for c in children(box) if c.get_name() == GOLDEN["divisionByZero"]]
        check(label, f"the message's texts are {[c.get_name() for c in children(box)]}, "
                     f"the golden copy says {GOLDEN['divisionByZero']!r}")
        e = label[0].get_extents(Atspi.CoordType.SCREEN)
        check(inside((e.x, e.y, e.width, e.height), frame), f"the message text at {e}, outside {frame}")
        xdotool("key", "Return")
        eventually("the message to go", lambda: message_box() is None)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def run_without_fonts(vesk):
    """No font at all: a one-line message and status 1, soon, in bounded
    memory; never a window, never a program that runs away."""
    env = dict(os.environ, FONTCONFIG_FILE=NO_FONTS, QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    program = subprocess.Popen([vesk], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    try:
        out, err = program.communicate(timeout=NO_FONT_SECONDS)
    except subprocess.TimeoutExpired:
        windows = program_windows(program.pid)
        program.kill()
        program.communicate()
        raise Failure(f"still running after {NO_FONT_SECONDS} s, with windows {windows}")
    seconds = time.monotonic() - started
    # Only the program has ended among this script's children.
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"ended with status {program.returncode} after {seconds:.1f} s, at most {peak_kb} KB "
          f"resident: {err.strip()}")
    check(program.returncode == 1, f"status {program.returncode}, not 1: {err!r}")
    check(out == "", f"wrote to stdout: {out!r}")
    check(len(err.splitlines()) == 1 and err.startswith("vesk: no font"),
          f"not the one line that names the cause: {err!r}")
    check(peak_kb < NO_FONT_MEMORY_KB, f"{peak_kb} KB resident")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vesk")
    parser.add_argument("--condition", choices=sorted([*CONDITIONS, "no-font"]), required=True)
    parser.add_argument("--decimal-point", default=".")
    parser.add_argument("--screenshot", help="a PNG of the window with the longest result")
    args = parser.parse_args()
    if args.condition == "no-font":
        return report(lambda: run_without_fonts(args.vesk))
    check(shutil.which("convert") is not None, "no ImageMagick (tools/deps.sh test)")
    return report(lambda: run(args.vesk, args.condition, args.decimal_point,
                                  args.screenshot and os.path.abspath(args.screenshot)))


if __name__ == "__main__":
    sys.exit(main())
