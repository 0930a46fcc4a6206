"""A private world for the real program: a runtime folder, a display server
(Xvfb, the display chosen by the server itself through -displayfd; or a
Wayland compositor), a window manager on it when asked, a private D-Bus
session bus on which the accessibility bus is started by D-Bus activation,
and the program. Closing it ends exactly what it started, and whatever those
started in turn (the script is made the reaper of its orphans). Also the
key map: where each control is and the name a screen reader reads for it,
as the program itself reports them (calcolatrice-keymap)."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from . import wayland
from .waiting import DEADLINE_SECONDS, POLL_SECONDS, Failure, check, wait_for
from .x11 import X11

def _descendants():
    """The pids of all live processes below this one."""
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


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _end_all_below():
    """Ends every process below this one: what the sessions started, and
    the orphans those left, which come back to this script."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in _descendants():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 10
        while time.monotonic() < end:
            _reap()
            if not _descendants():
                return
            time.sleep(POLL_SECONDS)
    _reap()


def _start_with_pipe(argv, what, env):
    """Starts a server that writes its address to the pipe given on its
    command line as {fd}; returns the process and the line it wrote."""
    read_fd, write_fd = os.pipe()
    try:
        process = subprocess.Popen([a.replace("{fd}", str(write_fd)) for a in argv], pass_fds=(write_fd,),
                                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
    finally:
        os.close(write_fd)
    try:
        end = time.monotonic() + DEADLINE_SECONDS
        data = b""
        while not data.endswith(b"\n"):
            check(process.poll() is None, f"{what} ended at start with status {process.returncode}")
            left = end - time.monotonic()
            check(left > 0, f"{what} did not start within {DEADLINE_SECONDS} s")
            ready, _, _ = select.select([read_fd], [], [], min(left, 0.5))
            if ready:
                chunk = os.read(read_fd, 256)
                check(chunk != b"", f"{what} closed its pipe without writing its address")
                data += chunk
        return process, data.decode().strip()
    finally:
        os.close(read_fd)


class Control:
    def __init__(self, name, left, top, width, height, kind, spoken):
        self.name, self.kind, self.spoken = name, kind, spoken
        self.rect = (int(left), int(top), int(width), int(height))

    @property
    def centre(self):
        left, top, width, height = self.rect
        return left + width // 2, top + height // 2


class Keymap:
    """The controls as calcolatrice-keymap reports them, by object name."""

    def __init__(self, tool):
        out = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
        self.controls = {}
        for line in out.splitlines():
            control = Control(*line.split("\t"))
            self.controls[control.name] = control

    def __getitem__(self, name):
        return self.controls[name]

    def spoken_names(self, *kinds):
        """The names a screen reader reads for the controls of these kinds."""
        return [c.spoken for c in self.controls.values() if c.kind in kinds]


def program_stacks(process):
    """Where each of the program's threads is, for a failure that finds it
    running but not where it should be (when gdb is on the machine)."""
    if process.poll() is not None or shutil.which("gdb") is None:
        return "(no stack of the program: it has ended, or gdb is not installed)"
    taken = subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                           capture_output=True, text=True, timeout=60)
    return "the program's threads:\n" + "\n".join(
        line[:240] for line in taken.stdout.splitlines() if line.startswith(("Thread", "#")))


class Session:
    """A private world for the program; use it in a with block, or close()."""

    def __init__(self, name):
        self.name = name
        self.started = []  # (what, process), in the order started
        self.stop_signals = {}  # pid: the signal that ends it
        self.program = None
        self.x11 = None
        self.runtime = tempfile.mkdtemp(prefix=f"calc-{name}-")
        self.output_path = os.path.join(self.runtime, "program-output")
        self.env = {k: v for k, v in os.environ.items() if k not in (
            "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "QT_QPA_PLATFORM",
            "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_LOGGING_RULES",
            "QT_DEBUG_PLUGINS", "WAYLAND_DEBUG", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
        for variable, sub in (("XDG_RUNTIME_DIR", "run"), ("XDG_CONFIG_HOME", "config"),
                              ("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "data"), ("HOME", "home")):
            os.makedirs(os.path.join(self.runtime, sub), mode=0o700)
            self.env[variable] = os.path.join(self.runtime, sub)
        self.env["GSETTINGS_BACKEND"] = "memory"

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.program is not None:
            self.tell_program_state()
        self.close()
        return False

    def _started(self, what, process, stop=signal.SIGTERM):
        """Keeps a process to end at close(), with the signal that ends it."""
        self.started.append((what, process))
        self.stop_signals[process.pid] = stop
        return process

    def tell_program_state(self):
        status = self.program.poll()
        state = "running" if status is None else f"ended with status {status}"
        print(f"{self.name}: the program was {state}; its output:\n{self.output()}", file=sys.stderr)

    def close(self):
        """Ends what this session started, last first, then whatever those
        left behind, and removes its folder."""
        if self.x11 is not None:
            self.x11.close()
            self.x11 = None
        for what, process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(self.stop_signals.get(process.pid, signal.SIGTERM))
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.started.clear()
        _end_all_below()
        shutil.rmtree(self.runtime, ignore_errors=True)

    # display servers and window managers

    def start_xvfb(self, size=(640, 480)):
        self.screen_size = size
        process, display = _start_with_pipe(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{size[0]}x{size[1]}x24", "-nolisten", "tcp",
             "-noreset"], "Xvfb", self.env)
        self._started("Xvfb", process)
        self.env["DISPLAY"] = ":" + display
        self.x11 = X11(self)
        return self.x11

    # The window managers a session can start: the command, and whether it
    # wants a session bus of its own (kwin and mutter register their
    # services on one; xfwm4 reads its settings through xfconf there).
    WINDOW_MANAGERS = {
        "openbox": (["openbox", "--sm-disable"], False),
        "icewm": (["icewm", "--replace"], False),
        "mutter": (["mutter", "--x11", "--replace", "--sm-disable"], True),
        "kwin_x11": (["kwin_x11", "--replace"], True),
        "xfwm4": (["xfwm4", "--replace"], True),
    }

    def start_window_manager(self, kind):
        """Starts a window manager of WINDOW_MANAGERS, or GNOME Shell
        ("gnome-shell"), and waits until it manages the screen."""
        if kind == "gnome-shell":
            from .gnome import GnomeShell
            shell = GnomeShell(self, wayland=False, screen=self.screen_size)
            self.x11.window_manager_takes_a_window()
            return shell.process
        argv, wants_bus = self.WINDOW_MANAGERS[kind]
        if wants_bus and "DBUS_SESSION_BUS_ADDRESS" not in self.env:
            self.start_dbus()
        log_path = self.window_manager_log = os.path.join(self.runtime, f"{kind}.log")
        env = dict(self.env, QT_QPA_PLATFORM="xcb")  # kwin_x11 is a Qt program of the X server
        with open(log_path, "w") as log:
            wm = self._started(kind, subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                                      stdout=log, stderr=subprocess.STDOUT))

        def announced():
            check(wm.poll() is None, f"{kind} ended at start with status {wm.returncode}: "
                  + self.read_file(log_path)[-2000:])
            return self.x11.window_manager_ready()

        wait_for(f"{kind} to announce itself", announced)
        # It announces itself before it has finished starting, and openbox
        # drops the requests it is sent meanwhile, a program's request to
        # show its window included: the program starts once the manager has
        # taken on a window of the kit's own.
        try:
            self.x11.window_manager_takes_a_window()
        except Failure as failure:
            raise Failure(f"{failure}\n{kind}: {self.processes_state()}; its log:\n"
                          + self.read_file(log_path)[-2000:]) from None
        return wm

    def start_gnome_shell_wayland(self, size=(640, 480), scale=1):
        """GNOME Shell on Wayland, its monitor of this size at this scale,
        and its Xwayland as the session's X server, whose pointer and
        keyboard input the shell gives."""
        from .gnome import GnomeShell, XdotoolThroughShell
        shell = GnomeShell(self, wayland=True, screen=size, scale=scale)
        self.screen_size = shell.screen
        self.x11 = X11(self)
        self.x11.input = XdotoolThroughShell(shell, self.x11)
        return shell

    def start_weston(self):
        return wayland.start_weston(self)

    def start_dbus(self):
        """A private session bus; the accessibility bus is started on it by
        D-Bus activation when first asked for."""
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.start_private_bus("dbus-daemon")

    def start_private_bus(self, what):
        """Starts a bus of the session's own and returns its address."""
        process, address = _start_with_pipe(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"], what, self.env)
        self._started(what, process)
        return address

    # the program

    def start_program(self, path, platform="xcb", extra_env=None, wrapper=(), accessible=False):
        """Starts the program on the Qt platform named (None: the one it
        chooses on this desktop); its output goes to a file of the session
        (output())."""
        env = dict(self.env, **(extra_env or {}))
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        if accessible:
            env.update(QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        with open(self.output_path, "wb") as output:
            self.program = self._started("the program", subprocess.Popen(
                [*wrapper, path], env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT))
        return self.program

    def wait_for(self, what, probe, deadline=DEADLINE_SECONDS, tolerate=()):
        """wait_for, failing at once if the program ends meanwhile; a
        failure tells what the program wrote."""
        def probe_while_running():
            status = self.program.poll()
            check(status is None, f"the program ended with status {status} while waiting for "
                  + (what() if callable(what) else what))
            return probe()
        try:
            return wait_for(what, probe_while_running, deadline, tolerate)
        except Failure as failure:
            said = self.output()[-3000:]
            raise Failure(f"{failure}\n{self.processes_state()}\nthe program wrote: {said or 'nothing'}\n"
                          + program_stacks(self.program)) from None

    def processes_state(self):
        """What became of each process the session started, for a failure."""
        def state(process):
            return "running" if process.poll() is None else f"ended with status {process.returncode}"
        return "; ".join(f"{what}: {state(process)}" for what, process in self.started)

    def stop_program(self):
        """Ends the program if it is still running (after a scenario that
        did not end it itself)."""
        if self.program is not None and self.program.poll() is None:
            self.program.terminate()
            self.program.wait()

    def wait_for_exit(self, why, deadline=DEADLINE_SECONDS):
        """Waits for the program to end (after OFF, say) and returns its
        status; nothing is sent to a program that is ending."""
        try:
            return self.program.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program is still running {deadline} s after {why}") from None

    def output(self):
        return self.read_file(self.output_path)

    @staticmethod
    def read_file(path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def publish_environment(self):
        """Puts the session's buses and display into this script's own
        environment, where pyatspi looks for them when first imported."""
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            if variable in self.env:
                os.environ[variable] = self.env[variable]
            else:
                os.environ.pop(variable, None)
