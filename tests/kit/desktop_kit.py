"""The desktop test kit: the real calculator in a private world of its own.

One module for every test that runs the real program, and for the
screenshot script:

- Session: a runtime folder, a display server (Xvfb, the display chosen by
  the server itself through -displayfd; or weston's headless compositor), a
  window manager on it when asked (openbox, icewm), a private D-Bus session
  bus on which the accessibility bus is started by D-Bus activation, and the
  program. Closing it ends exactly what it started, and whatever those
  started in turn (the script is made the reaper of its orphans).
- Keymap: where each control is and the name a screen reader reads for it,
  as the program itself reports them (calcolatrice-keymap).
- X11: the X server as the tests look at it (python-xlib): windows, their
  frames, properties, the pointer grab, a round trip through the window
  manager; real pointer input through XTEST (xdotool).
- Accessibility: the program as a screen reader works it (pyatspi).
- check / Failure / wait_for: one way to fail and one way to wait. A wait
  names what it waits for, tolerates only the errors it is told to, and
  says what it saw last when it gives up.
- main(): runs a script's unittest cases, each scenario a named test.

Runs with Debian's own Python, where python3-pyatspi and python3-xlib are.
"""

import ctypes
import hashlib
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

DEADLINE_SECONDS = 30  # bounds each wait; a healthy wait takes a fraction of a second
POLL_SECONDS = 0.02
PR_SET_CHILD_SUBREAPER = 36

# What the scripts were given on their command line, by name (see main()).
ARGS = {}


class Failure(AssertionError):
    """A check that did not hold; unittest reports it as a failure."""


def check(condition, message):
    if not condition:
        raise Failure(message)


class NotYet:
    """What a probe returns while its condition does not hold yet, saying
    what it saw; false, so a probe may also just return None or False."""

    def __init__(self, seen):
        self.seen = seen

    def __bool__(self):
        return False

    def __repr__(self):
        return str(self.seen)


def wait_for(what, probe, deadline=DEADLINE_SECONDS, tolerate=()):
    """Polls probe() until it returns a true value, and returns that value.

    what names the awaited condition (or is a function that names it).
    Only exceptions of the types in tolerate count as "not yet"; any other
    propagates at once, a Failure included. Giving up, the Failure says what
    the probe returned or raised last."""
    end = time.monotonic() + deadline
    last = "nothing"
    while True:
        try:
            result = probe()
        except tolerate as error:
            last = f"{type(error).__name__}: {error}"
        else:
            if result:
                return result
            last = repr(result)
        if time.monotonic() > end:
            name = what() if callable(what) else what
            raise Failure(f"gave up waiting for {name} after {deadline} s; last seen: {last}")
        time.sleep(POLL_SECONDS)


# --- processes -------------------------------------------------------------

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


# --- the program's controls --------------------------------------------------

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


# --- the session -------------------------------------------------------------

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

    def _started(self, what, process):
        self.started.append((what, process))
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
                process.terminate()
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

    def start_window_manager(self, kind):
        """Starts openbox or icewm and waits until it manages the screen."""
        log_path = os.path.join(self.runtime, f"{kind}.log")
        argv = {"openbox": ["openbox", "--sm-disable"],
                "icewm": ["icewm", "--replace"]}[kind]
        with open(log_path, "w") as log:
            wm = self._started(kind, subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                                      stdout=log, stderr=subprocess.STDOUT))

        def managing():
            check(wm.poll() is None, f"{kind} ended at start with status {wm.returncode}: "
                  + self.read_file(log_path)[-2000:])
            return self.x11.window_manager_ready()

        wait_for(f"{kind} to manage the screen", managing)
        # It announces itself before it has finished starting, and openbox
        # drops the requests it is sent meanwhile, a program's request to
        # show its window included: the program starts once it answers.
        self.x11.window_manager_round_trip()
        return wm

    def start_weston(self):
        """weston's headless compositor with its desktop shell. It tells it
        is ready the way it tells systemd: READY=1 in a datagram to the
        socket named by NOTIFY_SOCKET, once its shell and modules are loaded
        and its listening socket is made."""
        notify_path = os.path.join(self.runtime, "weston-ready")
        log_path = os.path.join(self.runtime, "weston.log")
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as ready:
            ready.bind(notify_path)
            weston = self._started("weston", subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--socket=calc-wayland", "--no-config",
                 "--idle-time=0", "--width=640", "--height=480", "--modules=systemd-notify.so",
                 f"--log={log_path}"],
                env=dict(self.env, NOTIFY_SOCKET=notify_path), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            end = time.monotonic() + DEADLINE_SECONDS
            while True:
                check(weston.poll() is None,
                      f"weston ended at start with status {weston.returncode}:\n" + self.read_file(log_path))
                left = end - time.monotonic()
                check(left > 0, f"weston was not ready within {DEADLINE_SECONDS} s:\n" + self.read_file(log_path))
                readable, _, _ = select.select([ready], [], [], min(left, 0.5))
                if readable and b"READY=1" in ready.recv(4096).split(b"\n"):
                    break
        self.env["WAYLAND_DISPLAY"] = "calc-wayland"
        return weston

    def start_dbus(self):
        """A private session bus; the accessibility bus is started on it by
        D-Bus activation when first asked for."""
        process, address = _start_with_pipe(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
            "dbus-daemon", self.env)
        self._started("dbus-daemon", process)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    # the program

    def start_program(self, path, platform="xcb", extra_env=None, wrapper=(), accessible=False):
        """Starts the program on the Qt platform named; its output goes to a
        file of the session (output())."""
        env = dict(self.env, QT_QPA_PLATFORM=platform, **(extra_env or {}))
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


# --- the X server --------------------------------------------------------------

class X11:
    """The X server of a session as the tests look at it, and real input."""

    def __init__(self, session):
        from Xlib import X, Xatom, display, error  # python3-xlib
        self.X, self.Xatom, self.error = X, Xatom, error
        self.session = session
        self.display = display.Display(session.env["DISPLAY"])
        self.root = self.display.screen().root

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.session.env, check=True)

    def window(self, wid):
        return self.display.create_resource_object("window", int(wid))

    def property(self, wid, name, kind=None):
        """A property's values, [] when it is not set."""
        reply = self.window(wid).get_full_property(self.atom(name), kind if kind is not None else self.X.AnyPropertyType)
        if reply is None:
            return []
        return list(reply.value) if not isinstance(reply.value, (str, bytes)) else [reply.value]

    def atom_names(self, wid, name):
        return [self.display.get_atom_name(a) for a in self.property(wid, name, self.Xatom.ATOM)]

    def window_manager_ready(self):
        """Whether a window manager has put up its check window and manages."""
        check_window = self.property(self.root.id, "_NET_SUPPORTING_WM_CHECK", self.Xatom.WINDOW)
        return bool(check_window) and bool(self.property(self.root.id, "_NET_SUPPORTED", self.Xatom.ATOM))

    def client_windows(self, pid):
        """The program's mapped top-level client windows: those whose
        _NET_WM_PID is pid, searched for below the root."""
        found = []

        def walk(window):
            try:
                children = window.query_tree().children
            except self.error.BadWindow:
                return
            for child in children:
                try:
                    pids = self.property(child.id, "_NET_WM_PID", self.Xatom.CARDINAL)
                    viewable = child.get_attributes().map_state == self.X.IsViewable
                except self.error.BadWindow:
                    continue
                if pids == [pid]:
                    if viewable:
                        found.append(child.id)
                else:
                    walk(child)

        walk(self.root)
        return found

    def all_windows(self):
        """Every window below the root, depth first."""
        found, todo = [], [self.root]
        while todo:
            try:
                children = todo.pop().query_tree().children
            except self.error.BadWindow:
                continue
            found += [child.id for child in children]
            todo += children
        return found

    def geometry(self, wid):
        """The window's place on the screen and size: x, y, width, height."""
        window = self.window(wid)
        g = window.get_geometry()
        at = window.translate_coords(self.root, 0, 0)
        return (-at.x, -at.y, g.width, g.height)

    def frame(self, wid):
        """The rectangle the window takes on the screen with its frame: its
        ancestor that is a child of the root, as the window manager draws it."""
        window = self.window(wid)
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                break
            window = parent
        g = window.get_geometry()
        border = g.border_width
        return (g.x, g.y, g.width + 2 * border, g.height + 2 * border)

    def work_area(self):
        """The screen less the window manager's panels: x, y, width, height."""
        area = self.property(self.root.id, "_NET_WORKAREA", self.Xatom.CARDINAL)
        return tuple(area[:4]) if len(area) >= 4 else (0, 0, *self.session.screen_size)

    def active_window(self):
        active = self.property(self.root.id, "_NET_ACTIVE_WINDOW", self.Xatom.WINDOW)
        return active[0] if active else None

    def stacking(self):
        return self.property(self.root.id, "_NET_CLIENT_LIST_STACKING", self.Xatom.WINDOW)

    def pointer_grabbed(self):
        """Whether some client holds the pointer (a window manager moving a
        window does): a grab of our own is then refused."""
        status = self.root.grab_pointer(False, self.X.PointerMotionMask, self.X.GrabModeAsync,
                                        self.X.GrabModeAsync, self.X.NONE, self.X.NONE, self.X.CurrentTime)
        if status == self.X.GrabSuccess:
            self.display.ungrab_pointer(self.X.CurrentTime)
            self.display.sync()
            return False
        return True

    def window_manager_round_trip(self):
        """Returns once the window manager has dealt with everything sent to
        it before: it answers a frame-extents request for a window of our
        own, and takes its requests in order. The request is sent again at
        each look until it is answered: a window manager that has just
        announced itself may still be starting, and openbox drops what it is
        sent until it has started."""
        probe = self.root.create_window(0, 0, 10, 10, 0, self.X.CopyFromParent)
        extents = self.atom("_NET_FRAME_EXTENTS")
        from Xlib.protocol import event
        request = event.ClientMessage(window=probe, client_type=self.atom("_NET_REQUEST_FRAME_EXTENTS"),
                                      data=(32, [0, 0, 0, 0, 0]))

        def answered():
            if probe.get_full_property(extents, self.Xatom.CARDINAL) is not None:
                return True
            self.root.send_event(request, event_mask=self.X.SubstructureRedirectMask | self.X.SubstructureNotifyMask)
            self.display.sync()
            return NotYet("no answer yet")
        try:
            wait_for("the window manager to answer a frame extents request", answered)
        finally:
            probe.destroy()
            self.display.sync()

    def ping(self, wid):
        """Returns once the program owning the window has read every event
        sent to it before: it answers a _NET_WM_PING, which it reads in turn
        with them, by sending it back to the root."""
        self.ping_serial = getattr(self, "ping_serial", 0) + 1
        protocols, ping = self.atom("WM_PROTOCOLS"), self.atom("_NET_WM_PING")
        from Xlib.protocol import event
        self.root.change_attributes(event_mask=self.X.StructureNotifyMask)
        self.window(wid).send_event(event.ClientMessage(window=self.window(wid), client_type=protocols,
                                                        data=(32, [ping, self.ping_serial, wid, 0, 0])))
        self.display.sync()

        def answered():
            while self.display.pending_events():
                e = self.display.next_event()
                if (e.type == self.X.ClientMessage and e.client_type == protocols
                        and e.data[1][0] == ping and e.data[1][1] == self.ping_serial):
                    return True
            return False

        self.session.wait_for("the program to answer a ping", answered)

    def picture(self, wid):
        """A digest of the window's pixels, None while it cannot be read."""
        dump = subprocess.run(["xwd", "-id", str(wid), "-silent"], env=self.session.env, capture_output=True)
        return hashlib.sha256(dump.stdout).hexdigest() if dump.returncode == 0 else None


# --- the program on X11 -----------------------------------------------------------

def kit_not_yet_windows(x11, pid):
    """What the X server holds of the program's windows, for a failure."""
    seen = []
    for window in x11.all_windows():
        try:
            if x11.property(window, "_NET_WM_PID", x11.Xatom.CARDINAL) == [pid]:
                state = x11.window(window).get_attributes().map_state
                parent = x11.window(window).query_tree().parent.id
                seen.append(f"{window:#x} {x11.property(window, 'WM_NAME')} map state {state}, "
                            f"in {'the root' if parent == x11.root.id else f'{parent:#x}'}, "
                            f"WM_STATE {x11.property(window, 'WM_STATE')}")
        except x11.error.BadWindow:
            continue
    return NotYet(f"the program's windows: {seen or 'none'}")


class RunningCalculator:
    """The program started on a session's X server, clicked by real pointer
    events at the places the key map gives."""

    def __init__(self, session, keymap, program, wrapper=(), deadline=DEADLINE_SECONDS):
        self.session, self.keymap, self.x11 = session, keymap, session.x11
        session.start_program(program, "xcb", wrapper=wrapper)
        self.window = session.wait_for("the calculator's window", lambda: self.calculator_window(), deadline)

    def calculator_window(self):
        windows = self.x11.client_windows(self.session.program.pid)
        named = [w for w in windows if self.x11.property(w, "WM_NAME") == [b"Calcolatrice"]]
        if len(named) == 1:
            return named[0]
        return kit_not_yet_windows(self.x11, self.session.program.pid)

    def settle(self):
        """Returns once the program has read every event sent before, and
        the window manager, if there is one, has done what it asked."""
        self.x11.ping(self.window)
        if self.x11.window_manager_ready():
            self.x11.window_manager_round_trip()

    def other_windows(self):
        """The program's shown windows besides the calculator: its warning."""
        return [w for w in self.x11.client_windows(self.session.program.pid) if w != self.window]

    def point(self, name):
        """The centre of a control in screen coordinates."""
        x, y, _, _ = self.x11.geometry(self.window)
        cx, cy = self.keymap[name].centre
        return x + cx, y + cy

    def click(self, *names):
        for name in names:
            self.x11.xdotool("mousemove", *self.point(name), "click", 1)

    def picture(self):
        return self.x11.picture(self.window)

    def wait_for_picture(self, what, condition, deadline=DEADLINE_SECONDS):
        """Polls the window's pixels until condition(digest) holds."""
        def probe():
            current = self.picture()
            return current if current is not None and condition(current) else NotYet(current)
        return self.session.wait_for(what, probe, deadline)

    def wait_stable(self, differs_from=None, deadline=DEADLINE_SECONDS):
        """Waits until the picture differs from a given one, then holds
        still over three reads in a row; returns it."""
        seen = []

        def settled(current):
            seen.append(current)
            if current == differs_from:
                seen.clear()
                return False
            return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]

        what = "the window's picture to settle" + ("" if differs_from is None else " on a change")
        return self.wait_for_picture(what, settled, deadline)


# --- the program through AT-SPI -----------------------------------------------------

# 4567 put in the memory and the display cleared: no one is to hear 4567 now.
MEMORY_4567 = [("quattro", "4,"), ("cinque", "45,"), ("sei", "456,"), ("sette", "4567,"),
               ("memoria più", "4567,"), ("cancella tutto", "0,")]


class Accessibility:
    """The program as a screen reader works it. pyatspi connects to the
    accessibility bus of the first session that uses it, for the life of the
    script: one session per script, programs as many as needed."""

    def __init__(self, session, keymap):
        session.publish_environment()
        import pyatspi
        self.pyatspi = pyatspi
        self.session = session
        self.keymap = keymap

    def application(self):
        """The running program on the accessibility bus."""
        pid = self.session.program.pid

        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                if app is not None and app.name == "calcolatrice" and app.get_process_id() == pid:
                    return app
            return None

        return self.session.wait_for("the application 'calcolatrice' on the accessibility bus", find)

    def descendants(self, root, predicate=lambda _: True):
        return self.pyatspi.utils.findAllDescendants(root, predicate)

    def keys(self, app):
        """The push buttons of the window by name: every key and OFF as the
        key map names them, and no others, each with a Press action."""
        expected = set(self.keymap.spoken_names("key", "off"))
        seen = []

        def all_there():
            seen[:] = self.descendants(app, lambda a: a.getRole() == self.pyatspi.ROLE_PUSH_BUTTON)
            return len(seen) >= len(expected) or NotYet(sorted(b.name for b in seen))

        self.session.wait_for("the calculator's keys", all_there)
        by_name = {}
        for button in seen:
            check(button.name not in by_name, f"two push buttons are named {button.name!r}")
            self.press_action(button)
            by_name[button.name] = button
        check(set(by_name) == expected, f"push buttons differ: missing {sorted(expected - set(by_name))}, "
              f"unexpected {sorted(set(by_name) - expected)}")
        return by_name

    def display(self, app):
        """The display: the one accessible described as 'display', a label."""
        displays = self.descendants(app, lambda a: a.description == "display")
        check(len(displays) == 1, f"expected one accessible described as 'display', found {len(displays)}")
        check(displays[0].getRole() == self.pyatspi.ROLE_LABEL,
              f"the display's role is {displays[0].getRoleName()!r}, not label")
        return displays[0]

    @staticmethod
    def read(accessible):
        """The accessible's name, asked afresh."""
        accessible.clearCache()
        return accessible.name

    def has_state(self, accessible, state):
        accessible.clearCache()
        return accessible.getState().contains(getattr(self.pyatspi, "STATE_" + state))

    def press_action(self, accessible):
        action = accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"{accessible.name!r} has no Press action (actions: {names})")
        return action, names.index("Press")

    def press(self, button):
        """Presses the button through its Press action and returns once the
        press is over. A push button's Press is Qt's animated click: held
        down at once, clicked from a timer a moment later; once it is no
        longer down, the click, and whatever it does short of a nested
        event loop, has run."""
        action, index = self.press_action(button)
        check(action.doAction(index), f"the Press action of {button.name!r} was refused")
        self.session.wait_for(f"the press of {button.name!r} to end",
                              lambda: not self.has_state(button, "PRESSED"))

    def press_reading(self, keys, display, steps):
        """Presses each named key in turn and checks the display after it:
        steps are (key name, display text) pairs."""
        for number, (key, shown) in enumerate(steps, 1):
            self.press(keys[key])
            now = self.read(display)
            check(now == shown, f"step {number}: the display reads {now!r} after {key!r}, not {shown!r}")

    def end_with_off(self, keys):
        """Presses OFF once, then only waits for the program to end: nothing
        more goes over the bus to a program that is ending."""
        action, index = self.press_action(keys[self.keymap.spoken_names("off")[0]])
        action.doAction(index)
        status = self.session.wait_for_exit("OFF was pressed")
        check(status == 0, f"OFF ended the program with status {status}")

    def holders_of(self, app, number):
        """The descriptions (or roles) of the program's accessible objects
        whose name, description, text or value holds the number."""
        found = []
        for accessible in [app, *self.descendants(app)]:
            accessible.clearCache()
            said = [accessible.name or "", accessible.description or ""]
            try:
                said.append(accessible.queryText().getText(0, -1))
            except NotImplementedError:
                pass
            try:
                said.append(str(accessible.queryValue().currentValue))
            except NotImplementedError:
                pass
            if any(number in text for text in said):
                found.append(accessible.description or accessible.getRoleName())
        return found

    def other_windows(self, app):
        """The program's windows besides the calculator's own frame, asked afresh."""
        app.clearCache()
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        return [w for w in windows if w.getRole() != self.pyatspi.ROLE_FRAME]


def accessible_session(name, keymap_tool, display):
    """A session for a script whose scenarios work the program through
    AT-SPI, one program each: a display server ("xvfb" or "weston"), a
    private session bus, and the Accessibility that speaks on it."""
    session = Session(name)
    try:
        session.start_dbus()
        {"xvfb": session.start_xvfb, "weston": session.start_weston}[display]()
        return session, Accessibility(session, Keymap(keymap_tool))
    except BaseException:
        session.close()
        raise


# --- running a script ------------------------------------------------------------------

def main(*names):
    """Runs the calling script's unittest cases. The script's first
    arguments are given the names listed and put in ARGS; any others go to
    unittest (a test name to run one scenario, -k PATTERN, ...)."""
    if len(sys.argv) < len(names) + 1:
        print(f"usage: {os.path.basename(sys.argv[0])} {' '.join(n.upper() for n in names)} [unittest options]",
              file=sys.stderr)
        sys.exit(2)
    for name, value in zip(names, sys.argv[1:]):
        ARGS[name] = os.path.abspath(value) if os.path.exists(value) else value
    # Orphans of what the sessions start come back to this process, to be ended.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("cannot become a child subreaper")
    # pyatspi's calls into libatspi are deprecated wholesale; not ours to
    # mend. (Given as a warning option, so that unittest keeps the filter.)
    sys.warnoptions.append("ignore::DeprecationWarning:pyatspi")
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    # A termination signal ends the run through the sessions' clean-up.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _: sys.exit(f"stopped by signal {number}"))
    try:
        unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[len(names) + 1:]], verbosity=2)
    finally:
        _end_all_below()
