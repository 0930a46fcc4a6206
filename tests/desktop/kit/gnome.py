"""GNOME Shell 43 as its users run it, headless: on Wayland (its own display
server, with Xwayland for X11 programs), or as the window manager of an X
server. What it needs to run outside a login session:

- a session bus, and a second private bus given as the system bus (with no
  system bus it ends at once in its logind code);
- a private HOME and XDG_RUNTIME_DIR, and its settings in a key file:
  animations off, the welcome dialog marked as shown;
- --unsafe-mode, which lets org.gnome.Shell.Eval answer: the kit reads the
  windows through it (their frames, which has the keyboard, the stacking)
  and leaves the overview that the shell opens in.

On Wayland, pointer and keyboard input come through mutter's RemoteDesktop
D-Bus interface, as a remote desktop client gives them."""

import json
import os
import signal
import subprocess

from .session import program_stacks
from .waiting import Failure, NotYet, check, wait_for

# The settings of a user who has seen the welcome dialog, with animations
# off, and with no hot corner: the tests drag the calculator into the
# screen's corners, and GNOME's top-left one would open the overview.
SETTINGS = """[org/gnome/shell]
welcome-dialog-last-shown-version='43.9'
[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false
"""

BTN_LEFT = 0x110
KEYSYMS = {"Return": 0xff0d, "Escape": 0xff1b, "Shift_L": 0xffe1}


class Window:
    """One window as the shell has it: its frame on the screen (title bar
    and borders included), whether it has the keyboard, mutter's type."""

    def __init__(self, title, rect, focused, ident, kind, pid, x11):
        self.title, self.rect, self.focused, self.ident, self.kind, self.pid = title, tuple(rect), focused, ident, kind, pid
        self.x11 = x11  # an X11 program's, through Xwayland; else a Wayland client's

    def __repr__(self):
        return f"{self.title!r} ({self.kind}) at {self.rect}{' (focused)' if self.focused else ''}"


class GnomeShell:
    """gnome-shell started for a session; on X11 the session's X server
    must be up already."""

    def __init__(self, session, wayland, screen=(1024, 768), scale=1):
        import dbus  # python3-dbus
        self.session, self.wayland = session, wayland
        self.screen = (screen[0] * scale, screen[1] * scale)  # in the monitor's pixels
        if "DBUS_SESSION_BUS_ADDRESS" not in session.env:
            session.start_dbus()
        system_bus = session.start_private_bus("the shell's system bus")
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "keyfile"), "w") as f:
            f.write(SETTINGS)
        env = dict(session.env, DBUS_SYSTEM_BUS_ADDRESS=system_bus, GSETTINGS_BACKEND="keyfile",
                   XDG_CURRENT_DESKTOP="GNOME")
        if wayland:
            env.pop("DISPLAY", None)
            argv = ["gnome-shell", "--headless", "--wayland", "--wayland-display=calc-gnome",
                    f"--virtual-monitor={self.screen[0]}x{self.screen[1]}", "--unsafe-mode"]
        else:
            argv = ["gnome-shell", "--x11", "--replace", "--unsafe-mode"]
        self.log_path = session.window_manager_log = os.path.join(session.runtime, "gnome-shell.log")
        with open(self.log_path, "w") as log:
            # Ended by SIGINT: on SIGTERM it takes 10 s and more to stop
            # with no login session to leave.
            self.process = session._started("gnome-shell", subprocess.Popen(
                argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT), stop=signal.SIGINT)
        self.bus = dbus.bus.BusConnection(session.env["DBUS_SESSION_BUS_ADDRESS"])

        def started():
            check(self.process.poll() is None, f"gnome-shell ended at start with status {self.process.returncode}:\n"
                  + session.read_file(self.log_path)[-3000:])
            return self.eval("!Main.layoutManager._startingUp") or NotYet("still starting")

        try:
            wait_for("gnome-shell to start", started, tolerate=(dbus.exceptions.DBusException,))
        except Failure as failure:
            raise Failure(f"{failure}\n{session.processes_state()}\ngnome-shell's log:\n"
                          f"{session.read_file(self.log_path)[-3000:]}\nin gnome-shell, {program_stacks(self.process)}") from None
        # It opens in the overview, as after a login.
        self.eval("Main.overview.hide(); return true;")
        wait_for("the overview to close", lambda: self.eval("!Main.overview.visible && !Main.overview.animationInProgress"))
        if wayland:
            session.env["WAYLAND_DISPLAY"] = os.path.join(session.env["XDG_RUNTIME_DIR"], "calc-gnome")
            # X11 programs reach it through the Xwayland it started.
            session.env["DISPLAY"] = self.eval('imports.gi.GLib.getenv("DISPLAY")')
            session.env["XAUTHORITY"] = self.eval('imports.gi.GLib.getenv("XAUTHORITY")')
            check(session.env["DISPLAY"], "gnome-shell started no Xwayland")
            os.environ["XAUTHORITY"] = session.env["XAUTHORITY"]  # where python-xlib reads it
            # Programs learn the desktop as a login manager tells them.
            session.env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME")
            if scale != 1:
                self.set_scale(scale)
            self.start_xsettings(scale)
            self.input = RemoteDesktop(self)

    def set_scale(self, scale):
        """Gives the monitor this scale, as the display settings do."""
        import dbus
        config = dbus.Interface(self.bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
                                "org.gnome.Mutter.DisplayConfig")
        serial, monitors, _, _ = config.GetCurrentState()
        connector, mode = monitors[0][0][0], monitors[0][1][0][0]
        config.ApplyMonitorsConfig(serial, 1, [(0, 0, float(scale), dbus.UInt32(0), True, [(connector, mode, {})])], {})
        wait_for(f"the monitor's scale to be {scale}", lambda: self.eval("global.display.get_monitor_scale(0)") == scale)

    def start_xsettings(self, scale):
        """GNOME's settings daemon for X11 programs, which tells them the
        desktop's scale (Xft.dpi) as a GNOME session starts it; returns once
        it has."""
        self.session._started("gsd-xsettings", subprocess.Popen(
            ["/usr/libexec/gsd-xsettings"], env=dict(self.session.env, GSETTINGS_BACKEND="memory"),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        from Xlib import display  # python3-xlib
        x = display.Display(self.session.env["DISPLAY"])
        try:
            manager = x.get_atom("RESOURCE_MANAGER")

            def told():
                said = x.screen().root.get_full_property(manager, 0)
                value = said.value if said is not None else b""
                value = value.decode() if isinstance(value, bytes) else value
                return f"Xft.dpi:\t{96 * scale}\n" in value or NotYet(value or "no resources")
            wait_for(f"gsd-xsettings to tell X11 programs the scale {scale}", told)
        finally:
            x.close()

    def eval(self, script):
        """Runs JavaScript in the shell and returns its value (the shell
        answers with it as JSON). A script of one expression gives its
        value; a longer one returns."""
        body = script if "return" in script else f"return {script};"
        ok, said = self.bus.call_blocking("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval", "s",
                                          (f"(() => {{ {body} }})()",))
        check(ok, f"gnome-shell could not run {script!r}: {said}")
        return json.loads(said) if said not in ("", "undefined") else None

    def windows(self, pid=None):
        """The windows of the program with this pid (all, with None), in
        stacking order, the top last."""
        listed = self.eval(f"""
            const mine = global.get_window_actors().map(a => a.meta_window)
                .filter(w => {pid if pid is not None else 'null'} === null || w.get_pid() === {pid or 0});
            return mine.map(w => {{ const r = w.get_frame_rect();
                return [w.get_title(), [r.x, r.y, r.width, r.height], w.has_focus(), String(w.get_id()),
                        w.get_window_type(), w.get_pid(), w.get_client_type() === 1]; }});""")
        return [Window(*entry) for entry in listed]

    def pointer(self):
        """Where the shell has the pointer, and whether its first button is down."""
        x, y, mods = self.eval("global.get_pointer()")
        return (x, y), bool(mods & (1 << 8))  # Clutter's BUTTON1 mask


class RemoteDesktop:
    """Pointer and keyboard input through mutter's RemoteDesktop session,
    with a screencast session of the monitor for absolute motion. Started in
    this order (RemoteDesktop's Start, then RecordMonitor), no PipeWire
    daemon is needed. One session serves the whole test: stopping it
    removes its devices. A headless seat has no pointer or keyboard until
    their first event, which clients lose: a still motion and a Shift tap
    come first."""

    def __init__(self, shell):
        import dbus
        self.shell, self.bus = shell, shell.bus
        remote = self.bus.call_blocking("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                        "org.gnome.Mutter.RemoteDesktop", "CreateSession", "", ())
        self.session = dbus.Interface(self.bus.get_object("org.gnome.Mutter.RemoteDesktop", remote),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        ident = self.bus.get_object("org.gnome.Mutter.RemoteDesktop", remote).Get(
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId", dbus_interface="org.freedesktop.DBus.Properties")
        cast = self.bus.call_blocking("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                                      "org.gnome.Mutter.ScreenCast", "CreateSession", "a{sv}",
                                      ({"remote-desktop-session-id": ident},))
        self.session.Start()
        self.stream = self.bus.call_blocking("org.gnome.Mutter.ScreenCast", cast,
                                             "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor", "sa{sv}", ("", {}))
        self.session.NotifyPointerMotionRelative(0.0, 0.0)
        self.tap("Shift_L")
        self.at, self.down = None, False

    def move(self, x, y):
        self.session.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))
        self.at = (x, y)

    def button(self, down):
        self.session.NotifyPointerButton(BTN_LEFT, bool(down))
        self.down = bool(down)

    def tap(self, key):
        self.session.NotifyKeyboardKeysym(KEYSYMS[key], True)
        self.session.NotifyKeyboardKeysym(KEYSYMS[key], False)

    def round_trip(self):
        """Returns once the shell has taken the input sent before (its
        pointer is where it was sent, kept on the screen, with the button as
        it was left) and has passed it on to its clients: it writes to them
        before it next waits, so before it reads a second request."""
        if self.at is not None:
            width, height = self.shell.screen
            at = (min(max(self.at[0], 0), width - 1), min(max(self.at[1], 0), height - 1))
            wait_for(f"gnome-shell to take the pointer to {at}, button {'down' if self.down else 'up'}",
                     lambda: self.shell.pointer() == (at, self.down) or NotYet(self.shell.pointer()))
        self.shell.eval("true")


class XdotoolThroughShell:
    """xdotool's commands, with pointer and keyboard input given through
    the shell's RemoteDesktop session rather than the X server's XTEST:
    on Wayland the shell, not Xwayland, has the pointer. The input of one
    command is sent as fast as it comes, as xdotool sends it; window
    commands go to xdotool."""

    INPUT = {"mousemove", "mousedown", "mouseup", "click", "key", "sleep"}

    def __init__(self, shell, x11):
        self.x11, self.input = x11, shell.input

    def __call__(self, *args):
        args = [str(a) for a in args]
        if not args or args[0] not in self.INPUT:
            return self.x11.run_xdotool(*args)
        i = 0
        while i < len(args):
            command = args[i]
            if command == "mousemove":
                self.input.move(int(args[i + 1]), int(args[i + 2]))
                i += 3
            elif command in ("mousedown", "mouseup"):
                check(args[i + 1] == "1", f"only the first button is given: {args}")
                self.input.button(command == "mousedown")
                i += 2
            elif command == "click":
                check(args[i + 1] == "1", f"only the first button is given: {args}")
                self.input.button(True)
                self.input.button(False)
                i += 2
            elif command == "key":
                self.input.tap(args[i + 1])
                i += 2
            elif command == "sleep":
                import time
                time.sleep(float(args[i + 1]))
                i += 2
            else:
                raise Failure(f"xdotool {command} is not given through the shell")
        # As xdotool returns once the X server has the input, this returns
        # once the shell has it, and has passed it on to Xwayland.
        self.input.round_trip()
