"""What the tests that work the real program through AT-SPI share.

A Session is a private world for one run: its own runtime and XDG folders,
its own D-Bus session bus (the accessibility bus, at-spi2-core's
at-spi-bus-launcher, is started by D-Bus activation on it) and its own
display server, Xvfb or weston's headless compositor. The program's standard
output and error go to a file of the session, read back by output() and
shown when a test fails.

Keys are pressed through their AT-SPI Press actions, and press() returns
once the click has run, so that a test reads its effect at once instead of
waiting for it: a fault fails the test in seconds. Every wait polls against
a deadline, which only bounds a hang. Every process
a session starts, and whatever those start, is ended on the way out,
whatever happens: run() makes the script the reaper of its orphans
(PR_SET_CHILD_SUBREAPER), and a session sweeps the whole process tree below
the script when it closes.

Runs with Debian's own Python, where the python3-pyatspi package is.
"""

import ctypes
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# The keys as a screen reader names them, one for each hotspot of the window.
KEY_NAMES = [
    "zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
    "virgola", "più", "meno", "per", "diviso", "uguale", "percento",
    "cancella tutto", "cancella numero",
    "memoria più", "memoria meno", "richiama memoria", "azzera memoria",
]
OFF_KEY_NAME = "spegni"

DEADLINE_SECONDS = 60  # bounds each wait; a healthy run takes a second or two
POLL_SECONDS = 0.05
PR_SET_CHILD_SUBREAPER = 36


# 12 + 3 = 15, key by key, with the display after each key.
TWELVE_PLUS_THREE = [("uno", "1,"), ("due", "12,"), ("più", "12,"), ("tre", "3,"), ("uguale", "15")]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, deadline=DEADLINE_SECONDS):
    """Polls probe() until it returns something other than None or False;
    what names the awaited thing, or is a function that names it then."""
    end = time.monotonic() + deadline
    last_error = None
    while True:
        try:
            result = probe()
            if result is not None and result is not False:
                return result
        except Failure:
            raise
        except Exception as error:  # the bus or the program not ready yet
            last_error = error
        if time.monotonic() > end:
            detail = f" (last error: {last_error})" if last_error else ""
            name = what() if callable(what) else what
            raise Failure(f"gave up waiting for {name} after {deadline} s{detail}")
        time.sleep(POLL_SECONDS)


def read_line_from(fd, what, process):
    """Reads one line that a starting server writes to the pipe fd."""
    end = time.monotonic() + DEADLINE_SECONDS
    data = b""
    while not data.endswith(b"\n"):
        check(process.poll() is None, f"{what} ended at start with status {process.returncode}")
        left = end - time.monotonic()
        check(left > 0, f"{what} did not start within {DEADLINE_SECONDS} s")
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if ready:
            chunk = os.read(fd, 256)
            check(chunk != b"", f"{what} closed its pipe without writing its address")
            data += chunk
    return data.decode().strip()


def start_with_pipe(argv, what, env):
    """Starts a server that writes its address to a pipe given on its command line."""
    read_fd, write_fd = os.pipe()
    try:
        process = subprocess.Popen([a.replace("{fd}", str(write_fd)) for a in argv],
                                   pass_fds=(write_fd,), env=env, stdin=subprocess.DEVNULL)
    finally:
        os.close(write_fd)
    try:
        return process, read_line_from(read_fd, what, process)
    finally:
        os.close(read_fd)


def descendants():
    """The pids of all processes below this one."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":  # a zombie is already gone; reaping clears it
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_everything(program, name):
    """Ends the program, then every other process below this one."""
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)  # the clean-up itself is not cut short
    if program is not None and program.poll() is None:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 10
        while time.monotonic() < end:
            reap()
            if not descendants():
                return
            time.sleep(POLL_SECONDS)
    reap()
    left = descendants()
    if left:
        print(f"{name}: processes left running: {left}", file=sys.stderr)


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "calcolatrice" and app.get_process_id() == pid:
            return app
    return None


def press_action(accessible):
    """The accessible's action interface and the index of its Press action."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{accessible.name!r} has no Press action (actions: {names})")
    return action, names.index("Press")


def fresh_name(accessible):
    accessible.clearCache()
    return accessible.name


class Session:
    """A private world for one run of the program; use it in a with block."""

    def __init__(self, name):
        self.name = name
        self.program = None
        self.runtime = tempfile.mkdtemp(prefix=f"calc-{name}-")
        self.output_path = os.path.join(self.runtime, "program-output")
        # The environment of this script too: pyatspi connects to the bus
        # named in it when it is first imported.
        self.env = os.environ
        for variable in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY",
                         "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                         "QT_LOGGING_RULES", "QT_DEBUG_PLUGINS", "WAYLAND_DEBUG", "XDG_SESSION_TYPE"):
            self.env.pop(variable, None)
        for variable, sub in (("XDG_RUNTIME_DIR", "run"), ("XDG_CONFIG_HOME", "config"),
                              ("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "data")):
            os.makedirs(os.path.join(self.runtime, sub), mode=0o700)
            self.env[variable] = os.path.join(self.runtime, sub)
        self.env["GSETTINGS_BACKEND"] = "memory"

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.program is not None:
            status = self.program.poll()
            state = "running" if status is None else f"ended with status {status}"
            print(f"{self.name}: the program was {state}; its output:\n{self.output()}", file=sys.stderr)
        end_everything(self.program, self.name)
        shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def start_xvfb(self):
        self.screen_size = (640, 480)
        _, display = start_with_pipe(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"],
            "Xvfb", self.env)
        self.env["DISPLAY"] = ":" + display

    def start_weston(self):
        """weston's headless compositor with its desktop shell, on a socket
        of its own in the runtime folder. weston tells it is ready the way
        it tells systemd (its systemd-notify module): READY=1 in a datagram
        to the socket named by NOTIFY_SOCKET, sent once its shell and
        modules are loaded and its listening socket is made."""
        notify_path = os.path.join(self.runtime, "weston-ready")
        log_path = os.path.join(self.runtime, "weston.log")
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as ready:
            ready.bind(notify_path)
            weston = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=calc-wayland", "--no-config",
                 "--idle-time=0", "--width=640", "--height=480", "--modules=systemd-notify.so",
                 f"--log={log_path}"],
                env=dict(self.env, NOTIFY_SOCKET=notify_path), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.monotonic() + DEADLINE_SECONDS
            while True:
                if weston.poll() is not None:
                    raise Failure(f"weston ended at start with status {weston.returncode}:\n"
                                  + self.read_file(log_path))
                left = end - time.monotonic()
                check(left > 0, f"weston was not ready within {DEADLINE_SECONDS} s:\n" + self.read_file(log_path))
                readable, _, _ = select.select([ready], [], [], min(left, 0.5))
                if readable and b"READY=1" in ready.recv(4096).split(b"\n"):
                    break
        self.env["WAYLAND_DISPLAY"] = "calc-wayland"
        return weston

    def start_dbus(self):
        _, bus = start_with_pipe(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
            "dbus-daemon", self.env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus

    def start_program(self, path, platform):
        """Starts the program on the Qt platform plugin named, with Qt's
        AT-SPI bridge on whether or not a screen reader is running."""
        program_env = dict(self.env, QT_QPA_PLATFORM=platform, QT_ACCESSIBILITY="1",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(self.output_path, "wb") as output:
            self.program = subprocess.Popen([path], env=program_env, stdin=subprocess.DEVNULL,
                                            stdout=output, stderr=subprocess.STDOUT)
        return self.program

    def output(self):
        """What the program has written to its standard output and error."""
        return self.read_file(self.output_path)

    @staticmethod
    def read_file(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def application(self):
        """The program on the accessibility bus; imports pyatspi the first
        time, once the buses are in the environment."""
        import pyatspi
        self.pyatspi = pyatspi
        return self.wait_for("the application 'calcolatrice' on the accessibility bus",
                             lambda: find_application(pyatspi, self.program.pid))

    def wait_for(self, what, probe):
        """wait_for, failing at once if the program ends meanwhile."""
        def probe_while_running():
            status = self.program.poll()
            check(status is None, f"the program ended with status {status} while waiting for "
                  + (what() if callable(what) else what))
            return probe()
        return wait_for(what, probe_while_running)

    def keys(self, app):
        """The push buttons of the window by name: each key and OFF, and no
        others, each with a Press action."""
        pyatspi = self.pyatspi
        seen = []

        def all_keys_there():
            seen[:] = pyatspi.utils.findAllDescendants(
                app, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            return len(seen) >= len(KEY_NAMES) + 1

        self.wait_for(lambda: f"the keys (push buttons so far: {sorted(b.name for b in seen)})", all_keys_there)
        by_name = {}
        for button in seen:
            check(button.name not in by_name, f"two push buttons are named {button.name!r}")
            press_action(button)
            by_name[button.name] = button
        expected = set(KEY_NAMES) | {OFF_KEY_NAME}
        check(set(by_name) == expected,
              f"push buttons differ: missing {sorted(expected - set(by_name))}, "
              f"unexpected {sorted(set(by_name) - expected)}")
        return by_name

    def display(self, app):
        """The display: the one label described as 'display'."""
        pyatspi = self.pyatspi
        displays = pyatspi.utils.findAllDescendants(app, lambda a: a.description == "display")
        check(len(displays) == 1, f"expected one accessible described as 'display', found {len(displays)}")
        display = displays[0]
        check(display.getRole() == pyatspi.ROLE_LABEL,
              f"the display's role is {display.getRoleName()!r}, not label")
        return display

    def other_windows(self, app):
        """The program's windows besides the calculator's own frame, asked afresh."""
        app.clearCache()
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return [w for w in windows if w.getRole() != self.pyatspi.ROLE_FRAME]

    def press(self, button):
        """Presses the button through its Press action and waits until the
        press is over. A push button's Press is Qt's animated click: the
        button is held down at once and clicked from a timer a moment
        later; once it is no longer down, the click, and whatever the
        click does short of a nested event loop, has run."""
        action, index = press_action(button)
        check(action.doAction(index), f"the Press action of {button.name!r} was refused")
        self.wait_for(f"the press of {button.name!r} to end", lambda: not self.has_state(button, "PRESSED"))

    def press_reading(self, keys, display, steps):
        """Presses each named key in turn, checking what the display reads
        after it: steps are (key name, display text) pairs."""
        for key, shown in steps:
            self.press(keys[key])
            check(fresh_name(display) == shown, f"the display reads {display.name!r} after {key!r}, not {shown!r}")

    def has_state(self, accessible, state):
        """Whether the accessible is in the AT-SPI state named (e.g. SHOWING), asked afresh."""
        accessible.clearCache()
        return accessible.getState().contains(getattr(self.pyatspi, "STATE_" + state))

    def end_with_off(self, keys):
        """Presses spegni and checks that the program ends with status 0.
        Should it still be there once the press is over, one more key tells
        at once whether it is ending or goes on working keys: that key is
        clicked only if its event loop still runs after the click of spegni."""
        self.press_before_end(keys[OFF_KEY_NAME])
        if self.program.poll() is None:
            check(not self.press_before_end(keys["uno"]), "the program goes on working keys after 'spegni'")
        wait_for("the program to end after 'spegni'", lambda: self.program.poll() is not None)
        check(self.program.returncode == 0, f"the program ended with status {self.program.returncode}")

    def press_before_end(self, button):
        """Presses the button of a program that may be ending: whether the
        press was over while the program was still there."""
        try:
            action, index = press_action(button)
            action.doAction(index)
        except Failure:
            raise
        except Exception:
            return False  # the program ended, or has stopped answering as it ends
        wait_for(f"the press of {button.name!r} to end, or the program",
                 lambda: self.program.poll() is not None or not self.has_state(button, "PRESSED"))
        return self.program.poll() is None


def run(name, test, usage, argc):
    """Runs test(*arguments) as the script's whole work: 0 when it passes,
    1 when it fails, 2 with the usage when the arguments are wrong."""
    if len(sys.argv) != argc + 1:
        print(usage, file=sys.stderr)
        return 2
    # Orphans of the processes started here come back to this one, to be ended.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print(f"{name}: cannot become a child subreaper", file=sys.stderr)
        return 1
    # A termination signal ends the test through its clean-up, like a failure.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _: sys.exit(f"{name}: stopped by signal {number}"))
    try:
        test(*sys.argv[1:])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0
