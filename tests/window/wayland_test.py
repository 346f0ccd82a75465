#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the real program natively on Wayland, in a weston of its own nested
in this test's X server (its X11 backend: keys pressed there reach the
compositor as a keyboard's do), and reads the protocol log (WAYLAND_DEBUG):

  - the toplevel gets the window's caption and the desktop entry's app id, a
    buffer is attached, and the program reads weston's frame callback for it;
  - weston maximises the window (Super+Shift+M), restores it, makes it full
    screen (Super+Shift+F) and restores it. After each the window takes the
    configured size (maximised exactly, full screen within it), weston draws
    it and the program still runs; back to normal it has its own size again;
  - after the last, an angle typed through the compositor and OBLICZ give the
    golden copy's value, as the accessibility tree shows it.

Run under tests/isolated.sh --x11 --bus, which gives it its own X server,
session bus and XDG_RUNTIME_DIR:
  wayland_test.py PATH_TO_VESK PATH_TO_WESTON
libwayland 1.22 writes objects as wl_surface@3, 1.23 as wl_surface#3.
"""
import os
import re
import subprocess
import sys

from desktop_testing import (CAPTION, GOLDEN, Failure, Window, check, eventually,  # noqa: E402
                             find_frame, option_of, report, xdotool)

APP_ID = "org.vesk.Vesk"
SOCKET = "vesk-test-wayland"
OUTPUT = (1024, 768)
GEOMETRY = re.compile(r"-> xdg_surface[@#]\d+\.set_window_geometry\(0, 0, (\d+), (\d+)\)")
CONFIGURE = re.compile(r"(?<!-> )xdg_toplevel[@#]\d+\.configure\((\d+), (\d+), ")
FRAME_DONE = re.compile(r"wl_callback[@#]\d+\.done\(")
KEYBOARD_FOCUS = re.compile(r"(?<!-> )wl_keyboard[@#]\d+\.(enter|leave)\(")


class Log:
    """A process's output in a file, read from a mark on."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as file:
            return file.read()

    def since_mark(self):
        return self.text()[self.mark:]

    def set_mark(self):
        self.mark = len(self.text())

    def tail(self, lines=20):
        return "\n".join(self.text().splitlines()[-lines:])


def weston_command(weston):
    """weston nested in the X server, drawn without a GPU, by its version's
    option names (weston 12 renamed the backends and gave the renderer its
    own option)."""
    version = subprocess.run([weston, "--version"], capture_output=True, text=True, check=True,
                             timeout=20).stdout
    major = re.match(r"weston (\d+)\.", version)
    check(major is not None, f"cannot read weston's version: {version!r}")
    if int(major[1]) >= 12:
        backend = ["--backend=x11", "--renderer=pixman"]
    else:
        backend = ["--backend=x11-backend.so", "--use-pixman"]
    return [weston, *backend, f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", "--no-config",
            "--idle-time=0", f"--socket={SOCKET}"]


def run(vesk, weston):
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    check(os.path.isdir(runtime) and os.environ.get("DISPLAY"),
          "no XDG_RUNTIME_DIR or DISPLAY; run under tests/isolated.sh --x11 --bus")
    check(os.access(weston, os.X_OK), f"weston not found ({weston}); tools/deps.sh test installs it")
    started = []
    weston_log = Log(os.path.join(runtime, "weston.log"))
    vesk_log = Log(os.path.join(runtime, "vesk.log"))
    try:
        with open(weston_log.path, "wb") as out:
            started.append(subprocess.Popen(weston_command(weston), stdout=out, stderr=out))
        compositor = started[-1]

        def running(what, process, log):
            if process.poll() is not None:
                raise Failure(f"{what} ended with status {process.returncode}:\n{log.tail()}")

        def weston_up():
            running("weston", compositor, weston_log)
            return os.path.exists(os.path.join(runtime, SOCKET))
        eventually(f"weston to listen on {SOCKET}", weston_up, 30)
        # weston's own X window takes the keys, before the program is there:
        # a change of the X focus later takes weston's keyboard focus away
        # from the window for a while, or for good.
        compositor_window = eventually("weston's window", lambda: subprocess.run(
            ["xdotool", "search", "--class", "^Weston Compositor$"], capture_output=True,
            text=True, timeout=20).stdout.split(), 30)[-1]
        xdotool("windowfocus", "--sync", compositor_window)

        env = dict(os.environ, WAYLAND_DISPLAY=SOCKET, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("DISPLAY")
        with open(vesk_log.path, "wb") as out:
            started.append(subprocess.Popen([vesk], env=env, stdout=out, stderr=out))
        program = started[-1]

        def up(what, condition, seconds=30):
            """Waits for `condition` on the program's log since the mark,
            failing at once if the program or weston has ended."""
            def probe():
                running("the program", program, vesk_log)
                running("weston", compositor, weston_log)
                return condition(vesk_log.since_mark())
            return eventually(what, probe, seconds)

        # Shown: caption, app id and a buffer, then weston's frame callback
        # for it.
        up("the caption, the app id and a buffer", lambda log: (
            f'set_title("{CAPTION}")' in log and f'set_app_id("{APP_ID}")' in log and
            re.search(r"-> wl_surface[@#]\d+\.attach\(wl_buffer[@#]", log)))
        up("weston's frame callback after the first buffer", lambda log: FRAME_DONE.search(
            log[re.search(r"-> wl_surface[@#]\d+\.attach\(wl_buffer[@#]", log).end():]))
        normal = tuple(map(int, GEOMETRY.findall(vesk_log.text())[-1]))
        print(f"shown: {normal[0]}x{normal[1]} with its frame")

        # The compositor's states, by its own key bindings.
        def keyboard_on_window():
            """Whether weston's keyboard focus is on the window: its last
            keyboard event is an enter, not a leave. A binding pressed before
            applies to no window."""
            running("the program", program, vesk_log)
            events = KEYBOARD_FOCUS.findall(vesk_log.text())
            return bool(events) and events[-1] == "enter"

        def configured_then(state, keys, takes):
            """Presses `keys`; once weston has configured a state, the window
            takes a size (takes(configured, size)), and weston draws it."""
            eventually("weston's keyboard focus on the window", keyboard_on_window, 30)
            vesk_log.set_mark()
            xdotool("key", keys)

            def taken(log):
                configure = None
                for configure in CONFIGURE.finditer(log):
                    pass
                if configure is None:
                    return None
                configured = (int(configure[1]), int(configure[2]))
                after = log[configure.end():]
                for geometry in GEOMETRY.finditer(after):
                    size = (int(geometry[1]), int(geometry[2]))
                    if takes(configured, size) and FRAME_DONE.search(after[geometry.end():]):
                        return configured, size
                return None
            configured, size = up(f"{state}: the configured size taken and drawn", taken)
            print(f"{state}: configured {configured[0]}x{configured[1]}, "
                  f"the window {size[0]}x{size[1]}; the program runs")

        def maximised(configured, size):
            return configured != (0, 0) and size == configured

        def full_screen(configured, size):
            return configured != (0, 0) and size[0] <= configured[0] and size[1] <= configured[1]

        def normal_again(configured, size):
            return size == normal

        configured_then("maximised", "super+shift+m", maximised)
        configured_then("restored", "super+shift+m", normal_again)
        configured_then("full screen", "super+shift+f", full_screen)
        configured_then("restored", "super+shift+f", normal_again)

        # Still a calculator: the sine is selected and the caret in its field.
        sine = GOLDEN["options"][option_of("Sin") - 1]
        w = Window(eventually("the frame on the accessibility bus", find_frame, 30))
        xdotool("type", "--delay", "50", sine["angle"])
        xdotool("key", "Tab", "space")
        w.expect_result(sine["result"])
        print(f"then SIN of {sine['angle']}: {sine['result']}")
        running("the program", program, vesk_log)
    except Failure:
        for log in (weston_log, vesk_log):
            if os.path.exists(log.path):
                print(f"--- {os.path.basename(log.path)} (last lines)\n{log.tail()}", file=sys.stderr)
        raise
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def main():
    if len(sys.argv) != 3:
        print("usage: wayland_test.py PATH_TO_VESK PATH_TO_WESTON", file=sys.stderr)
        return 2
    return report(lambda: run(os.path.abspath(sys.argv[1]), sys.argv[2]))


if __name__ == "__main__":
    sys.exit(main())
