#!/usr/bin/python3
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
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

CAPTION = "Vesk SIN COS TG CTG"
HERE = os.path.dirname(os.path.abspath(__file__))
X11_HELPERS = os.path.join(HERE, "..", "..", "tools", "x11-window.sh")


class Failure(Exception):
    pass


# Every wait of one run ends by this time, so that two runs fit in the test's
# own time limit.
RUN_SECONDS = 170
run_deadline = 0.0


def eventually(what, probe, seconds):
    deadline = min(time.monotonic() + seconds, run_deadline)
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {seconds} s waiting for {what}")
        time.sleep(0.1)


def succeeds(*command, env=None):
    return subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=20).returncode == 0


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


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


def run_once(vesk, heard_on_oblicz, folder):
    global run_deadline
    run_deadline = time.monotonic() + RUN_SECONDS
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
        socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        eventually("the speech server", lambda: processes.check_running() or
                   os.path.exists(socket), 20)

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
        window = eventually("the window", lambda: processes.check_running() or subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name",
             f"^{CAPTION}$"], env=env, capture_output=True, text=True,
            timeout=20).stdout.split(), 30)[0]
        speech.expect("Kąt dla SIN w stopniach", "the first field as the window opens", 30)

        # SIN of 30 degrees; Tab passes over the disabled fields to OBLICZ.
        xdotool("type", "--delay", "50", "30")
        xdotool("key", "Tab")
        speech.expect("OBLICZ", "OBLICZ on Tab")
        time.sleep(0.5)
        xdotool("key", "space")
        speech.expect("WYNIK 0,5", "the result as it appears")

        # Away and back: landing on OBLICZ tells the current result.
        xdotool("key", "shift+Tab")
        speech.expect("Kąt dla SIN w stopniach", "the first field on Shift+Tab")
        before_tab = speech.set_mark()
        xdotool("key", "Tab")
        speech.expect("OBLICZ", "OBLICZ on Tab")
        if heard_on_oblicz:
            speech.mark = before_tab  # the result may come in the button's own line
            speech.expect("WYNIK 0,5", "the result on landing on OBLICZ", 5)

        # The failure message is heard as its text.
        xdotool("key", "Tab", "Up")  # the option group, then CTG
        speech.expect("CTG", "CTG selected")
        xdotool("key", "Tab")
        speech.expect("Kąt dla CTG w stopniach", "the CTG field")
        xdotool("key", "Tab")
        speech.expect("OBLICZ", "OBLICZ on Tab")
        time.sleep(0.5)
        xdotool("key", "space")
        speech.expect("Dzielenie przez zero.", "the failure message")
        xdotool("key", "Return")
        time.sleep(0.5)

        subprocess.run(["bash", "-c", f'. "{X11_HELPERS}" && x11_close_window {window}'],
                       env=env, check=True, timeout=20)
        status = program.wait(timeout=20)
        if status != 0:
            raise Failure(f"the program ended with status {status}")
    except Failure:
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
    # Orca rarely misses the first event when the window is activated at
    # once; one more run from scratch then.
    for attempt in (1, 2):
        folder = tempfile.mkdtemp(prefix=f"orca-run{attempt}-")
        try:
            run_once(os.path.abspath(args.vesk), args.heard_on_oblicz == "yes", folder)
            print(f"PASS (attempt {attempt})")
            return 0
        except (Failure, subprocess.SubprocessError) as failure:
            print(f"attempt {attempt}: FAIL: {failure}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
