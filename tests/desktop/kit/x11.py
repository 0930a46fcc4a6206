"""The X server as the tests look at it (python-xlib): windows, their frames,
properties, the pointer grab, round trips through the window manager and
the program; real pointer input through XTEST (xdotool); and the program
started on it, clicked at the places the key map gives."""

import contextlib
import hashlib
import subprocess

from .waiting import DEADLINE_SECONDS, Failure, NotYet, wait_for

class X11:
    """The X server of a session as the tests look at it, and real input."""

    def __init__(self, session):
        from Xlib import X, Xatom, display, error  # python3-xlib
        self.X, self.Xatom, self.error = X, Xatom, error
        self.session = session
        self.display = display.Display(session.env["DISPLAY"])
        self.root = self.display.screen().root
        # What gives pointer and keyboard input, as xdotool's commands: XTEST
        # (xdotool itself), unless a compositor takes the input (GNOME on
        # Wayland, kit/gnome.py).
        self.input = None

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.get_atom(name)  # asked of the server once per name

    def xdotool(self, *args):
        if self.input is not None:
            return self.input(*args)
        return self.run_xdotool(*args)

    def run_xdotool(self, *args):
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
        """The rectangle the window takes on the screen with its frame, as
        the window manager says it draws it (_NET_FRAME_EXTENTS: a frame
        window may be larger, with borders it does not draw, as mutter's
        is); with no such word, the window's ancestor that is a child of
        the root."""
        extents = self.property(wid, "_NET_FRAME_EXTENTS", self.Xatom.CARDINAL)
        if len(extents) == 4:
            left, right, top, bottom = extents
            x, y, width, height = self.geometry(wid)
            return (x - left, y - top, width + left + right, height + top + bottom)
        g = self.window(self.toplevel(wid)).get_geometry()
        border = g.border_width
        return (g.x, g.y, g.width + 2 * border, g.height + 2 * border)

    def toplevel(self, wid):
        """The window's ancestor that is a child of the root (its frame,
        under a window manager that frames it), or the window itself."""
        window = self.window(wid)
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window.id
            window = parent

    def stacked_above(self, upper, lower):
        """Whether the first window is stacked above the second, as the X
        server stacks them (their frames, under a window manager)."""
        order = [child.id for child in self.root.query_tree().children]  # bottom to top
        return order.index(self.toplevel(upper)) > order.index(self.toplevel(lower))

    def viewable(self, wid):
        """Whether the window is shown: mapped, and its ancestors too."""
        return self.window(wid).get_attributes().map_state == self.X.IsViewable

    def input_focus(self):
        """The window that has the keyboard."""
        focus = self.display.get_input_focus().focus
        return getattr(focus, "id", focus)

    def work_area(self):
        """The screen less the window manager's panels: x, y, width, height."""
        area = self.property(self.root.id, "_NET_WORKAREA", self.Xatom.CARDINAL)
        return tuple(area[:4]) if len(area) >= 4 else (0, 0, *self.session.screen_size)

    def active_window(self):
        active = self.property(self.root.id, "_NET_ACTIVE_WINDOW", self.Xatom.WINDOW)
        return active[0] if active else None

    def ask_to_close(self, wid, through_window_manager=True):
        """Asks for the window to be closed as a user closes it from outside:
        through the window manager as a taskbar does (_NET_CLOSE_WINDOW,
        which it passes on as WM_DELETE_WINDOW), or with none (or not
        through it), by sending WM_DELETE_WINDOW itself."""
        from Xlib.protocol import event
        window = self.window(wid)
        if through_window_manager and self.window_manager_ready():
            self.root.send_event(event.ClientMessage(window=window, client_type=self.atom("_NET_CLOSE_WINDOW"),
                                                     data=(32, [self.X.CurrentTime, 2, 0, 0, 0])),
                                 event_mask=self.X.SubstructureRedirectMask | self.X.SubstructureNotifyMask)
        else:
            window.send_event(event.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                                  data=(32, [self.atom("WM_DELETE_WINDOW"), self.X.CurrentTime, 0, 0, 0])))
        self.display.sync()

    @contextlib.contextmanager
    def what_becomes_of(self, wid):
        """Collects, into the list it yields, what happens to the window
        meanwhile, in the X server's order: "WM_STATE" each time a client
        changes or deletes that property (a window manager letting the
        window go does), "destroyed" when it is destroyed. Read on a
        connection of its own, apart from the round trips'."""
        from Xlib import display
        watcher = display.Display(self.session.env["DISPLAY"])
        wm_state = watcher.get_atom("WM_STATE")
        seen = []
        try:
            watcher.create_resource_object("window", int(wid)).change_attributes(
                event_mask=self.X.PropertyChangeMask | self.X.StructureNotifyMask)
            watcher.sync()
            yield seen
            watcher.sync()  # every event sent before this answer is in
            while watcher.pending_events():
                e = watcher.next_event()
                if e.type == self.X.PropertyNotify and e.atom == wm_state:
                    seen.append("WM_STATE")
                elif e.type == self.X.DestroyNotify and e.window.id == int(wid):
                    seen.append("destroyed")
        finally:
            watcher.close()

    def xkill(self, wid):
        """Cuts the connection of the window's program to the X server, as
        xkill does."""
        subprocess.run(["xkill", "-id", str(wid)], env=self.session.env, check=True, capture_output=True)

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

    def window_manager_takes_a_window(self):
        """Returns once the window manager has taken on a window of our own:
        the proof that it manages windows, whatever it announced before. The
        window is shown again at each look until it is taken: a manager that
        has just announced itself may drop what it is sent until it has
        started (openbox does), and one that is not yet watching lets it
        show unmanaged, to take it on when it does. The window is gone again
        when this returns, and the manager has seen it go."""
        probe = self.root.create_window(0, 0, 10, 10, 0, self.X.CopyFromParent)
        wm_state = self.atom("WM_STATE")

        def taken():
            if probe.get_full_property(wm_state, wm_state) is not None:
                return True
            probe.map()
            self.display.sync()
            return NotYet("the window is not taken on yet")
        try:
            wait_for("the window manager to take on a window", taken)
        finally:
            probe.destroy()
            self.display.sync()
        self.window_manager_round_trip()

    def window_manager_round_trip(self):
        """Returns once the window manager has dealt with everything sent to
        it before: it answers a request sent after them, and takes the
        requests and events it is sent in order. The request is a frame
        extents request for a window of our own where the manager says it
        answers those; else (kwin) a request to its own selection of the
        screen (WM_Sn, which a manager owns while it manages the screen) for
        the time it took it, answered, granted or refused, by an event."""
        try:
            if self.atom("_NET_REQUEST_FRAME_EXTENTS") in self.property(self.root.id, "_NET_SUPPORTED",
                                                                        self.Xatom.ATOM):
                self._frame_extents_round_trip()
            else:
                self._selection_round_trip()
        except Failure as failure:  # whether the manager is still there, and what it said
            log = getattr(self.session, "window_manager_log", None)
            said = self.session.read_file(log)[-2000:] if log else ""
            raise Failure(f"{failure}\n{self.session.processes_state()}\nthe window manager wrote: "
                          f"{said or 'nothing'}") from None

    def _frame_extents_round_trip(self):
        """The answer is a property on the window. The request is sent again
        at each look until it is answered: a window manager that has just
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

    def _selection_round_trip(self):
        """The answer is a SelectionNotify event for a window of our own.
        Asked only while the selection has an owner: with none, the X server
        itself would answer."""
        selection = self.atom(f"WM_S{self.display.get_default_screen()}")
        timestamp = self.atom("TIMESTAMP")
        probe = self.root.create_window(0, 0, 10, 10, 0, self.X.CopyFromParent)

        def answered():
            while self.display.pending_events():
                e = self.display.next_event()
                if (e.type == self.X.SelectionNotify and getattr(e.requestor, "id", e.requestor) == probe.id
                        and e.target == timestamp):
                    return True
            owner = self.display.get_selection_owner(selection)
            if getattr(owner, "id", owner) == self.X.NONE:
                return NotYet(f"no owner of {self.display.get_atom_name(selection)}")
            if not asked:
                probe.convert_selection(selection, timestamp, self.atom("CALC_KIT_ANSWER"), self.X.CurrentTime)
                self.display.sync()
                asked.append(True)
            return NotYet("no answer yet")
        asked = []
        try:
            wait_for("the window manager to answer a request to its selection", answered)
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

    def __init__(self, session, keymap, program, wrapper=(), deadline=DEADLINE_SECONDS, extra_env=None,
                 platform="xcb"):
        """Starts the program (None: takes the one the session started)."""
        self.session, self.keymap, self.x11 = session, keymap, session.x11
        if program is not None:
            session.start_program(program, platform, extra_env=extra_env, wrapper=wrapper)
        self.window = session.wait_for("the calculator's window", lambda: self.calculator_window(), deadline)

    def calculator_window(self):
        windows = self.x11.client_windows(self.session.program.pid)
        named = [w for w in windows if self.x11.property(w, "WM_NAME") == [b"Calcolatrice"]]
        if len(named) == 1:
            return named[0]
        return kit_not_yet_windows(self.x11, self.session.program.pid)

    def settle(self):
        """Returns once everything sent before has been done: the window
        manager, if there is one, has passed on the input it holds (a
        manager that takes the clicks on a window first hands them on once
        it has dealt with them: focus, raising); the program has read every
        event and done what they ask; the window manager has done what the
        program asked of it. The program is pinged twice: Qt answers a ping
        as soon as it reads it, but acts on the input and focus it read with
        it only once it has read the whole batch; the second ping, sent once
        the first is answered, comes in a later batch."""
        managed = self.x11.window_manager_ready()
        if managed:
            self.x11.window_manager_round_trip()
        self.x11.ping(self.window)
        self.x11.ping(self.window)
        if managed:
            self.x11.window_manager_round_trip()

    def other_windows(self):
        """The program's shown windows besides the calculator: its warning."""
        return [w for w in self.x11.client_windows(self.session.program.pid) if w != self.window]

    def point(self, name):
        """The centre of a control in screen coordinates (the key map's are
        the window's own, which a scale factor stretches on the screen)."""
        x, y, _, _ = self.x11.geometry(self.window)
        cx, cy = self.keymap[name].centre
        scale = float(self.session.env.get("QT_SCALE_FACTOR", 1))
        return x + round(cx * scale), y + round(cy * scale)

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
