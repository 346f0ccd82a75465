#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Drives the real program by keyboard under the Orca screen reader and reads
what Orca says: the result must be heard under pl_PL.UTF-8.

Run under tests/isolated.sh --x11 --bus (its own Xvfb, session bus, home and
runtime folders). This script starts the accessibility bus and registry, a
speech server whose only voice appends each text to a file, a window manager
(without one the window never becomes active and Orca stays silent) and Orca,
and ends each of them by its PID.

  orca_test.py PATH_TO_VESK --heard-on-oblicz yes|no

The result is heard as it appears (an announcement with Qt 6.8 and later, a
notification before); before Qt 6.8 it is heard again when the focus lands on
OBLICZ.
"""
import argparse
import os
import signal
import socket
import subprocess
import sys
import tempfile

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from desktop_testing import (GOLDEN, OPTION_CAPTIONS, Failure, close_window, eventually,  # noqa: E402
                             field_name, option_of, program_windows, report,
                             xdotool)


# Orca will not start while another Orca of the same user runs: runs of this
# test at the same time on one machine (two build folders, two developers)
# take turns, each for at most this long.
TURN_SECONDS = 180


def wait_for_turn():
    """Waits until no other run of this test under the same user holds the
    turn, and takes it: a name in the abstract socket namespace, which one
    socket at a time can bind and which goes with the process."""
    turn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)

    def take():
        try:
            turn.bind(f"\0vesk-orca-test-{os.getuid()}")
            return True
        except OSError:
            return False
    eventually("the turn after another run of this test", take, TURN_SECONDS)
    return turn


def succeeds(*command, env=None):
    return subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=20).returncode == 0


class Processes:
    """Starts processes with their output in log files, ends them by PID."""

    def __init__(self, folder):
        self.folder = folder
        self.started = []

    def start(self, name, command, env):
        log = open(os.path.join(self.folder, f"{name}.log"), "wb")
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        log.close()
        self.started.append((name, process))
        return process

    def check_running(self):
        for name, process in self.started:
            if process.poll() is not None:
                raise Failure(f"{name} ended with status {process.returncode}:\n"
                              + self.log_tail(name))

    def log_tail(self, name, lines=15):
        try:
            with open(os.path.join(self.folder, f"{name}.log"), errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    def end_all(self):
        for _, process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for _, process in reversed(self.started):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.started.clear()


class Speech:
    """What Orca says, as the speech server's voice writes it, one text a
    line. (Orca's debug log holds the same as SPEECH OUTPUT lines, but it
    reaches its file in blocks, late.)"""

    def __init__(self, spoken):
        self.spoken = spoken
        self.mark = 0

    def lines(self):
        try:
            with open(self.spoken, encoding="utf-8", errors="replace") as spoken:
                return spoken.read().splitlines()
        except OSError:
            return []

    def heard_since_mark(self):
        return self.lines()[self.mark:]

    def set_mark(self):
        self.mark = len(self.lines())
        return self.mark

    def expect(self, text, what, seconds=15):
        """Waits until `text` is heard after the mark; the mark moves past it."""
        def probe():
            heard = self.heard_since_mark()
            for i, line in enumerate(heard):
                if text in line:
                    return self.mark + i + 1
            return None
        try:
            self.mark = eventually(f"{what}: {text!r}", probe, seconds)
        except Failure as failure:
            raise Failure(f"{failure}; heard since: {self.heard_since_mark()}") from None

    def press(self, keys, text, what):
        """Presses `keys` (separated by spaces) and waits until `text` is heard."""
        xdotool("key", *keys.split())
        self.expect(text, what)


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def prepare(folder, env):
    """Settings files: accessibility on, a silent sound device, a speech
    server whose voice writes text to a file."""
    config = env["XDG_CONFIG_HOME"]
    write_file(os.path.join(config, "glib-2.0", "settings", "keyfile"),
               "[org/gnome/desktop/interface]\ntoolkit-accessibility=true\n")
    write_file(os.path.join(env["HOME"], ".asoundrc"), "pcm.!default { type null }\n")
    speechd = os.path.join(folder, "speechd")
    spoken = os.path.join(folder, "spoken.txt")
    write_file(os.path.join(speechd, "speechd.conf"), f"""\
LogLevel 3
LogDir "{folder}"
AudioOutputMethod "alsa"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "pl"
""")
    write_file(os.path.join(speechd, "modules", "file.conf"), f"""\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {spoken}"
GenericStripPunctChars ""
GenericLanguage "pl" "pl" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "pl" "MALE1" "pl"
AddVoice "en" "MALE1" "en"
""")
    os.makedirs(os.path.join(folder, "orca"), exist_ok=True)
    return speechd


def bus_call(address, destination, path, interface, method, args=None):
    """One D-Bus method call on the bus at `address`; None when it fails."""
    try:
        bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            return bus.call_sync(destination, path, interface, method, args, None,
                                 Gio.DBusCallFlags.NO_AUTO_START, 5000, None).unpack()
        finally:
            bus.close_sync(None)
    except GLib.Error:
        return None


def name_owned(address, name):
    """Whether `name` has an owner, without starting it by D-Bus activation."""
    reply = bus_call(address, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus", "NameHasOwner", GLib.Variant("(s)", (name,)))
    return reply is not None and reply[0]


def a11y_bus_address(session):
    if not name_owned(session, "org.a11y.Bus"):
        return None
    reply = bus_call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")
    return reply[0] if reply else None


def run(vesk, heard_on_oblicz, folder):
    # Accessibility is switched on the way a desktop does it, through the
    # setting that the accessibility bus reads.
    env = dict(os.environ, GSETTINGS_BACKEND="keyfile", QT_QPA_PLATFORM="xcb")
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    speechd = prepare(folder, env)
    processes = Processes(folder)
    try:
        # The accessibility bus and its registry, started here rather than
        # activated by D-Bus, so that they are ended by PID.
        processes.start("at-spi-bus-launcher",
                        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env)
        session = env["DBUS_SESSION_BUS_ADDRESS"]
        address = eventually("the accessibility bus", lambda: processes.check_running() or
                             a11y_bus_address(session), 20)
        processes.start("at-spi2-registryd", ["/usr/libexec/at-spi2-registryd"], env)
        eventually("the accessibility registry", lambda: processes.check_running() or
                   name_owned(address, "org.a11y.atspi.Registry"), 20)

        processes.start("speech-dispatcher",
                        ["speech-dispatcher", "-s", "-t", "0", "-C", speechd], env)
        speechd_socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        eventually("the speech server", lambda: processes.check_running() or
                   os.path.exists(speechd_socket), 20)

        processes.start("openbox", ["openbox", "--sm-disable"], env)
        eventually("the window manager", lambda: processes.check_running() or succeeds(
            "sh", "-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'", env=env), 20)

        log = os.path.join(folder, "orca-debug.log")
        processes.start("orca", ["orca", "-u", os.path.join(folder, "orca"),
                                 f"--debug-file={log}"], env)
        speech = Speech(os.path.join(folder, "spoken.txt"))
        eventually("Orca to speak", lambda: processes.check_running() or speech.lines(), 60)
        speech.set_mark()

        # Qt's own bridge to the accessibility bus (in libQt6Gui) leaks a copy
        # of a key event handled while the modal message is open: allocated in
        # its application event filter, as LeakSanitizer shows; and, when a
        # screen reader talks to it, messages of the D-Bus library beneath it.
        # A sanitizer build leaves those to Qt and D-Bus; leaks of the
        # program's own are found by the tests without a screen reader.
        suppressions = os.path.join(folder, "lsan-suppressions.txt")
        write_file(suppressions, "leak:libQt6Gui.so.6\nleak:libdbus-1.so.3\n")
        lsan = ":".join(filter(None, [env.get("LSAN_OPTIONS"), f"suppressions={suppressions}"]))
        program = processes.start("vesk", [vesk], dict(env, LSAN_OPTIONS=lsan))
        window = eventually("the window", lambda: processes.check_running() or program_windows(
            program.pid, env), 30)[0]
        compute = GOLDEN["compute"]
        sine = GOLDEN["options"][option_of("Sin") - 1]
        heard_result = f"{GOLDEN['heading']} {sine['result']}"
        speech.expect(field_name(1), "the first field as the window opens", 30)

        # The sine of the golden copy's angle (the sine is selected at start);
        # Tab passes over the disabled fields to the compute button. Hearing
        # what has the focus is the sign that Orca has handled it.
        xdotool("type", "--delay", "50", sine["angle"])
        speech.press("Tab", compute, "OBLICZ on Tab")
        speech.press("space", heard_result, "the result as it appears")

        # Away and back: landing on the compute button tells the current result.
        speech.press("shift+Tab", field_name(1), "the first field on Shift+Tab")
        before_tab = speech.set_mark()
        speech.press("Tab", compute, "OBLICZ on Tab")
        if heard_on_oblicz:
            speech.mark = before_tab  # the result may come in the button's own line
            speech.expect(heard_result, "the result on landing on OBLICZ", 5)

        # The failure message is heard as its text. Tab enters the option group
        # at the sine's option; Up wraps round to the cotangent's option.
        ctg = option_of("Ctg")
        ups = " ".join(["Up"] * ((1 - ctg) % len(OPTION_CAPTIONS)))
        speech.press(f"Tab {ups}", OPTION_CAPTIONS[ctg], "CTG selected")
        speech.press("Tab", field_name(ctg), "the CTG field")
        speech.press("Tab", compute, "OBLICZ on Tab")
        speech.press("space", GOLDEN["divisionByZero"], "the failure message")
        xdotool("key", "Return")
        # The message bears the window's caption too: once Return has closed
        # it, the window is the only one left.
        eventually("the message to close on Return",
                   lambda: program_windows(program.pid, env) == [window], 10)

        close_window(window, env)
        status = program.wait(timeout=20)
        if status != 0:
            raise Failure(f"the program ended with status {status}")
    except (Failure, subprocess.SubprocessError):
        for name, _ in processes.started:
            print(f"--- {name} log, last lines:\n{processes.log_tail(name)}", file=sys.stderr)
        print(f"--- orca-debug log, last lines:\n{processes.log_tail('orca-debug', 40)}",
              file=sys.stderr)
        raise
    finally:
        processes.end_all()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vesk")
    parser.add_argument("--heard-on-oblicz", choices=["yes", "no"], required=True)
    args = parser.parse_args()
    # CTest's timeout ends isolated.sh, which ends this script with SIGTERM:
    # leave through the clean-up that ends every process started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    vesk = os.path.abspath(args.vesk)

    def test():
        with wait_for_turn():
            run(vesk, args.heard_on_oblicz == "yes", tempfile.mkdtemp(prefix="orca-"))
    return report(test)


if __name__ == "__main__":
    sys.exit(main())
