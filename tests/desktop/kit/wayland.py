"""Wayland compositors for a session: weston, sway, kwin_wayland and mutter,
each headless."""

import os
import select
import shutil
import socket
import subprocess
import time

from .waiting import DEADLINE_SECONDS, check, wait_for


def start_weston(session):
    """weston's headless compositor with its desktop shell. It tells it
    is ready the way it tells systemd: READY=1 in a datagram to the
    socket named by NOTIFY_SOCKET, once its shell and modules are loaded
    and its listening socket is made."""
    notify_path = os.path.join(session.runtime, "weston-ready")
    log_path = os.path.join(session.runtime, "weston.log")
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as ready:
        ready.bind(notify_path)
        weston = session._started("weston", subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=calc-wayland", "--no-config",
             "--idle-time=0", "--width=640", "--height=480", "--modules=systemd-notify.so",
             f"--log={log_path}"],
            env=dict(session.env, NOTIFY_SOCKET=notify_path), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        end = time.monotonic() + DEADLINE_SECONDS
        while True:
            check(weston.poll() is None,
                  f"weston ended at start with status {weston.returncode}:\n" + session.read_file(log_path))
            left = end - time.monotonic()
            check(left > 0, f"weston was not ready within {DEADLINE_SECONDS} s:\n" + session.read_file(log_path))
            readable, _, _ = select.select([ready], [], [], min(left, 0.5))
            if readable and b"READY=1" in ready.recv(4096).split(b"\n"):
                break
    session.env["WAYLAND_DISPLAY"] = "calc-wayland"
    return weston


# The compositors people use, each headless, each with real pointer input
# (wayland_input) and a way to see the program's windows as the compositor
# has them: where each is, which has the keyboard, which is on top.

class Toplevel:
    """One of the program's windows as the compositor has it: its frame on
    the screen (title bar and borders the compositor draws included)."""

    def __init__(self, title, rect, focused, ident):
        self.title, self.rect, self.focused, self.ident = title, tuple(rect), focused, ident

    def __repr__(self):
        return f"{self.title!r} at {self.rect}{' (focused)' if self.focused else ''}"


class Compositor:
    """What the tests need of a compositor: its name, the socket a client
    connects to, the screen's size, a pointer, the program's windows
    (top-level, in stacking order, bottom first) and closing one."""

    name = None
    can_drive_pointer = True

    def __init__(self, session, process, socket_path, screen):
        self.session, self.process, self.socket_path, self.screen = session, process, socket_path, screen
        self.pointer = self.keyboard = None

    def round_trip(self):
        """Returns once the compositor has dealt with all the tests sent it."""
        self.pointer.round_trip()

    def windows(self, pid):
        raise NotImplementedError

    def close_window(self, window):
        raise NotImplementedError


def _wait_ready_fifo(session, process, what, fifo_path, log_path):
    """Waits for a line on the named pipe, written by a command the
    compositor runs once it is ready."""
    descriptor = os.open(fifo_path, os.O_RDONLY | os.O_NONBLOCK)
    try:
        end = time.monotonic() + DEADLINE_SECONDS
        data = b""
        while b"READY" not in data:
            check(process.poll() is None,
                  f"{what} ended at start with status {process.returncode}:\n" + session.read_file(log_path)[-3000:])
            left = end - time.monotonic()
            check(left > 0, f"{what} was not ready within {DEADLINE_SECONDS} s:\n" + session.read_file(log_path)[-3000:])
            readable, _, _ = select.select([descriptor], [], [], min(left, 0.5))
            if readable:
                data += os.read(descriptor, 256)
    finally:
        os.close(descriptor)


class SwayIpc:
    """sway's IPC (i3's): one request, one reply."""

    RUN_COMMAND, GET_OUTPUTS, GET_TREE, GET_VERSION = 0, 3, 4, 7

    def __init__(self, path):
        self.path = path

    def request(self, kind, payload=""):
        import json
        import struct
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(DEADLINE_SECONDS)
            connection.connect(self.path)
            data = payload.encode()
            connection.sendall(b"i3-ipc" + struct.pack("<II", len(data), kind) + data)
            header = b""
            while len(header) < 14:
                chunk = connection.recv(14 - len(header))
                check(chunk != b"", "sway closed its IPC connection without a reply")
                header += chunk
            length, _ = struct.unpack("<II", header[6:])
            body = b""
            while len(body) < length:
                chunk = connection.recv(length - len(body))
                check(chunk != b"", "sway closed its IPC connection in the middle of a reply")
                body += chunk
        return json.loads(body)

    def command(self, text):
        replies = self.request(self.RUN_COMMAND, text)
        check(all(r.get("success") for r in replies), f"sway refused {text!r}: {replies}")


class Sway(Compositor):
    """sway 1.7 on wlroots' headless backend. sway will not run as root: it
    runs as nobody, in a folder of its own that it owns; the tests, as root,
    reach its sockets all the same. Its configuration is the kit's own, with
    sway's defaults for everything but the one output."""

    name = "sway"

    def __init__(self, session, screen=(1024, 768)):
        import pwd
        nobody = pwd.getpwnam("nobody")
        # nobody must get through the session's folder to its own.
        os.chmod(session.runtime, 0o711)
        home = os.path.join(session.runtime, "sway")
        os.makedirs(home, mode=0o700)
        config = os.path.join(home, "config")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {screen[0]}x{screen[1]} position 0 0\nxwayland disable\n")
        for path in (home, config):
            os.chown(path, nobody.pw_uid, nobody.pw_gid)
        self.ipc = SwayIpc(os.path.join(home, "ipc.sock"))
        log_path = os.path.join(session.runtime, "sway.log")
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home, "SWAYSOCK": self.ipc.path,
               "WLR_BACKENDS": "headless", "WLR_HEADLESS_OUTPUTS": "1", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        with open(log_path, "w") as log:
            process = session._started("sway", subprocess.Popen(
                ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups",
                 "sway", "--config", config],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT))

        # Ready once its IPC answers: sway serves it from the event loop it
        # enters after its backend, output and Wayland socket are up.
        def answers():
            check(process.poll() is None, f"sway ended at start with status {process.returncode}:\n"
                  + session.read_file(log_path)[-3000:])
            outputs = self.ipc.request(SwayIpc.GET_OUTPUTS)
            return any(o.get("active") for o in outputs)

        wait_for("sway to answer on its IPC with an active output", answers,
                 tolerate=(FileNotFoundError, ConnectionRefusedError))
        sockets = [n for n in os.listdir(home) if n.startswith("wayland-") and not n.endswith(".lock")]
        check(len(sockets) == 1, f"sway's folder holds the Wayland sockets {sockets}")
        super().__init__(session, process, os.path.join(home, sockets[0]), screen)
        from .wayland_input import VirtualKeyboard, VirtualPointer
        self.pointer = VirtualPointer(self.socket_path, screen)
        self.keyboard = VirtualKeyboard(self.socket_path)

    def windows(self, pid):
        found = []

        def walk(node):
            for key in ("nodes", "floating_nodes"):
                for child in node.get(key, []):
                    if child.get("pid") == pid:
                        # The frame: the container and, above it, its title
                        # bar (deco_rect, on the screen for a floating one).
                        r, deco = child["rect"], child.get("deco_rect") or {}
                        top = r["y"] - deco.get("height", 0)
                        found.append(Toplevel(child.get("name"), (r["x"], top, r["width"], r["y"] + r["height"] - top),
                                              child.get("focused"), child["id"]))
                    walk(child)

        walk(self.ipc.request(SwayIpc.GET_TREE))
        return found  # floating windows come in stacking order, the top last

    def close_window(self, window):
        self.ipc.command(f"[con_id={window.ident}] kill")


class KWin(Compositor):
    """kwin_wayland (Plasma 5.27) on its virtual backend. The installed
    binary carries a file capability that exec refuses here, so a plain copy
    of it runs, from the session's folder. It starts the command given on
    its command line once it is ready; fake input needs no permission with
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Windows are seen through KWin
    scripts loaded over D-Bus (org.kde.kwin.Scripting), which print what
    they find to kwin's log."""

    name = "kwin_wayland"

    def __init__(self, session, screen=(1024, 768)):
        check("DBUS_SESSION_BUS_ADDRESS" in session.env, "kwin_wayland needs the session bus: start it first")
        folder = os.path.join(session.runtime, "kwin")
        os.makedirs(folder, mode=0o700)
        binary = os.path.join(folder, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", binary)
        fifo = os.path.join(folder, "ready")
        os.mkfifo(fifo, 0o600)
        self.log_path = os.path.join(session.runtime, "kwin.log")
        env = dict(session.env, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", KWIN_COMPOSE="Q")
        with open(self.log_path, "w") as log:
            process = session._started("kwin_wayland", subprocess.Popen(
                [binary, "--virtual", f"--width={screen[0]}", f"--height={screen[1]}", "--socket=calc-kwin",
                 "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
                 f"sh -c 'echo READY > {fifo}'"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT))
        _wait_ready_fifo(session, process, "kwin_wayland", fifo, self.log_path)
        super().__init__(session, process, os.path.join(session.env["XDG_RUNTIME_DIR"], "calc-kwin"), screen)
        from .wayland_input import FakeInput
        self.pointer = self.keyboard = FakeInput(self.socket_path, screen)
        import dbus  # python3-dbus
        self.bus = dbus.bus.BusConnection(session.env["DBUS_SESSION_BUS_ADDRESS"])
        self.scripts = 0

    def script(self, body):
        """Runs a KWin script and returns what it printed (one line, JSON)."""
        import json
        self.scripts += 1
        marker = f"calc-probe-{self.scripts}"
        path = os.path.join(self.session.runtime, "kwin", f"{marker}.js")
        with open(path, "w") as f:
            f.write(f'print("{marker} " + JSON.stringify((function() {{ {body} }})()));\n')
        number = self.bus.call_blocking("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                                        "ss", (path, marker))
        self.bus.call_blocking("org.kde.KWin", f"/{number}", "org.kde.kwin.Script", "run", "", ())

        def printed():
            for line in self.session.read_file(self.log_path).splitlines():
                if f"{marker} " in line:
                    return line.split(f"{marker} ", 1)[1]
                check(f"{marker}.js" not in line, f"KWin refused the script: {line}")
            return None

        said = wait_for(f"the KWin script {marker} to print", printed)
        self.bus.call_blocking("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "s", (marker,))
        return json.loads(said)

    def windows(self, pid):
        listed = self.script(f"""
            var mine = workspace.clientList().filter(function(c) {{ return c.pid == {pid}; }});
            mine.sort(function(a, b) {{ return a.stackingOrder - b.stackingOrder; }});
            return mine.map(function(c) {{
                var g = c.frameGeometry;
                return [c.caption, [g.x, g.y, g.width, g.height], workspace.activeClient == c,
                        c.internalId.toString()];
            }});""")
        return [Toplevel(*entry) for entry in listed]

    def close_window(self, window):
        self.script(f"""
            var found = workspace.clientList().filter(function(c) {{
                return c.internalId.toString() == "{window.ident}"; }});
            found.forEach(function(c) {{ c.closeWindow(); }});
            return found.length;""")

    def minimise(self, window, minimised):
        """Minimises the window (as its title bar's button or a task list
        does) or brings it back; returns whether it is minimised now."""
        return self.script(f"""
            var found = workspace.clientList().filter(function(c) {{
                return c.internalId.toString() == "{window.ident}"; }});
            found.forEach(function(c) {{ c.minimized = {'true' if minimised else 'false'}; }});
            return found.map(function(c) {{ return c.minimized; }});""")


class Mutter(Compositor):
    """mutter 43 (GNOME's compositor, without gnome-shell) headless, with one
    virtual monitor, without Xwayland. It runs the command given after its
    options once it is ready, and ends when that command ends: the command
    tells it is ready and then waits for the session's end.

    Neither pointer input nor the windows can be had here: mutter takes input
    from other programs only through its RemoteDesktop D-Bus session, whose
    pointer motion never reached a window on this headless monitor (the
    program's seat gains a pointer and hears no motion), and only
    gnome-shell tells where windows are. The tests drive it through AT-SPI."""

    name = "mutter"
    can_drive_pointer = False

    def __init__(self, session, screen=(1024, 768)):
        check("DBUS_SESSION_BUS_ADDRESS" in session.env, "mutter needs the session bus: start it first")
        fifo = os.path.join(session.runtime, "mutter-ready")
        os.mkfifo(fifo, 0o600)
        log_path = os.path.join(session.runtime, "mutter.log")
        with open(log_path, "w") as log:
            process = session._started("mutter", subprocess.Popen(
                ["mutter", "--wayland", "--headless", "--no-x11", f"--virtual-monitor={screen[0]}x{screen[1]}",
                 "--wayland-display=calc-mutter", "--", "sh", "-c", f"echo READY > {fifo}; exec sleep infinity"],
                env=session.env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT))
        _wait_ready_fifo(session, process, "mutter", fifo, log_path)
        super().__init__(session, process, os.path.join(session.env["XDG_RUNTIME_DIR"], "calc-mutter"), screen)
