#!/usr/bin/python3
"""The real program under a real window manager on Xvfb, as users run it,
or on GNOME Shell's Wayland through its Xwayland (gnome-shell-wayland), with
pointer input as fast as users give it (the scenarios of OnX11 also run with
no window manager, in real_window_test.py):

- the window asks to be left out of taskbars and pagers, is not framed and
  opens at its own place; minimised, or unmapped from outside (the program
  running or stopped meanwhile), and back, it is still left out of them;
- a click on the bare face, however quick and however busy the program,
  leaves the window where it was and not following the pointer;
- a drag keeps the point pressed under the pointer: moving straight after
  the press, in a flick, with the program stopped across the press, and
  after a drag that the window manager (or the program) held back at the
  screen's edge;
- dragged into any corner, enough of the window stays on the work area to
  be grasped again (48x48 px at the least; a window manager may keep more);
- the division-by-zero warning opens centred, frame and all, over the
  calculator, unmoved, moved and near the screen's edge, wholly on the
  screen; it is a modal dialog of the calculator's, with nothing to
  maximise or (where the window manager listens) to minimise, and asked to
  minimise it, the window manager refuses or the program shows it again; a
  click on the calculator brings it back on top with the keyboard; Enter or
  a click on OK dismisses it and leaves the first number; destroyed by
  another program, it leaves the calculator working, and unmapped by one,
  a click on the calculator brings it back;
- the drags, the part left on the screen and the warning's place at the
  program's scale factors 1.5 and 2 too (CALC_SCALE);
- on GNOME Shell's Wayland at the monitor's scales 1 and 2, the program
  runs through Xwayland, drawn at the desktop's scale and shown pixel for
  pixel;
- a key held down looks pushed in; a press dragged off its key runs nothing;
- how the program ends from outside: OFF, its window closed or destroyed,
  ends it with status 0; xkill, which cuts its connection to the X server,
  with the status 1 of Qt's "The X11 connection broke"; closed while the
  window manager is stopped for a moment, it destroys its window only once
  the manager has let it go; after its window manager has died, OFF ends
  it all the same.

usage: [CALC_SCALE=F] window_manager_test.py CALCOLATRICE KEYMAP_TOOL
       gnome-shell|gnome-shell-wayland|kwin_x11|xfwm4|openbox|icewm|mutter [unittest options]
"""
import contextlib
import os
import signal
import sys
import unittest

import kit
from kit import check

SCREEN = (1024, 768)
HOME = (169, 77)          # where the calculator opens: 2535, 1155 twips
WINDOW = (234, 330)       # the calculator's size
BARE_FACE = (113, 313)    # bare body under the keys, in the window
BESIDE_OFF = (30, 100)    # bare face left of the memory keys' row, above it
# The bare rim 8 px in from each of the window's corners.
NEAR_CORNER = {"top-left": (8, 8), "top-right": (226, 8), "bottom-left": (8, 322), "bottom-right": (226, 322)}
# Where a drag into the work area's top-left corner takes the pointer: 2 px in,
# as a window manager may act on a pointer pushed into the very corner
# (kwin's hot corners).
INTO_CORNER = 2
# Where a drag lands as the desktop lets it. On GNOME's Wayland the program
# is an X11 client of Xwayland, which hears of the pointer from the shell
# against the window as the shell last drew it: a motion that comes before
# the shell has drawn the program's last move of the window is reported off
# by that move, and if it is the drag's last, the window lands off by as
# much (measured and printed; checked to be no further than the drag, with
# nothing held).
LANDS_WHERE_THE_DESKTOP_LETS_IT = {"gnome-shell-wayland"}
# The window managers that offer to minimise a modal dialog though the
# program tells them not to (_MOTIF_WM_HINTS): kwin, which minimises the
# calculator with it, and openbox. The program shows both again at once.
MINIMISES_MODAL_DIALOGS = {"kwin_x11", "openbox"}
GRASPABLE = 48            # the square of the window that a drag leaves on the work area at the least
OK_FROM_BOTTOM_RIGHT = (52, 24)  # the middle of the warning's OK button, from its bottom-right corner

# How the program is ended from outside, the status it ends with, whether
# that cuts its connection to the X server, and whether its window is still
# there when it ends, for the window manager to let go first. xkill cuts the
# connection, and the program cannot tell it from the server's end: Qt then
# says "The X11 connection broke" and ends it with status 1, as X programs do
# when their display is gone.
ENDS = (
    ("OFF clicked", lambda t: t.calc.click("off"), 0, False, True),
    ("its window closed", lambda t: t.x11.ask_to_close(t.calc.window), 0, False, True),
    ("its window destroyed", lambda t: t.x11.xdotool("windowclose", t.calc.window), 0, False, False),
    ("xkill", lambda t: t.x11.xkill(t.calc.window), 1, True, False),
)


def cut_connection_env(session):
    """The environment of a program whose connection to the X server is to
    be cut, for the sanitizer build's LeakSanitizer: Qt then ends it with
    exit(1) from inside its event loop, so nothing is destroyed, and the
    blocks fontconfig keeps for Qt's font database, which it hides from
    LeakSanitizer and frees when that is destroyed, are named here as not
    lost. Whatever else is left, our own code's included, is reported."""
    path = os.path.join(session.runtime, "cut-connection.supp")
    with open(path, "w") as supp:
        supp.write("leak:libfontconfig.so\n")
    return {"LSAN_OPTIONS": f"suppressions={path}:print_suppressions=0"}


class OnX11:
    """The scenarios of the real window on an X server, under the window
    manager named on the command line, or none."""

    def setUp(self):
        self.manager = kit.ARGS.get("manager")
        self.session = kit.Session(self.manager or "bare-x")
        self.addCleanup(self.session.close)
        # The program's scale factor (CALC_SCALE, 1 unless given): its window
        # and everything in it are that much larger on a screen that much
        # larger.
        self.scale = float(os.environ.get("CALC_SCALE", "1"))
        self.screen = self.px(SCREEN)
        if self.scale != 1:
            self.session.env["QT_SCALE_FACTOR"] = f"{self.scale:g}"
        if self.manager == "gnome-shell-wayland":
            # The shell is the display server too: the program is an X11
            # client of its Xwayland, as on a GNOME desktop.
            self.shell = self.session.start_gnome_shell_wayland(self.screen)
            self.x11, self.wm = self.session.x11, self.shell.process
            self.stoppable_wm = None  # the display server too: stopped, it would take no input either
        else:
            self.x11 = self.session.start_xvfb(self.screen)
            self.wm = self.session.start_window_manager(self.manager) if self.manager is not None else None
            self.stoppable_wm = self.wm
        self.keymap = kit.Keymap(kit.ARGS["keymap"])
        self.start_program()

    def start_program(self, extra_env=None):
        # On GNOME's Wayland the program chooses its window system itself (Xwayland).
        platform = None if self.manager == "gnome-shell-wayland" else "xcb"
        self.calc = kit.RunningCalculator(self.session, self.keymap, kit.ARGS["program"], extra_env=extra_env,
                                          platform=platform)
        self.calc.settle()
        self.first = self.calc.picture()

    def wait_until_started_fully(self):
        """Waits for what follows the first frame to be done: the fonts are
        loaded and the window icon set (on the window, _NET_WM_ICON)."""
        self.session.wait_for("the window icon", lambda: self.x11.property(self.calc.window, "_NET_WM_ICON") != [])
        self.calc.settle()

    # helpers

    def where(self):
        return self.x11.geometry(self.calc.window)[:2]

    def px(self, point):
        """A point or size in the window's own pixels, on the screen."""
        return round(point[0] * self.scale), round(point[1] * self.scale)

    def on_face(self, point=BARE_FACE):
        x, y = self.where()
        dx, dy = self.px(point)
        return x + dx, y + dy

    def settled_picture(self):
        """The window's picture once the program has done all it was sent."""
        self.calc.settle()
        return self.calc.picture()

    def check_not_held(self, what):
        """After the program and the window manager have taken every event:
        no one holds the pointer, and moving it moves nothing."""
        self.calc.settle()
        check(not self.x11.pointer_grabbed(), f"after {what} the pointer is still held (a move under way)")
        before = self.where()
        px, py = self.on_face()
        self.x11.xdotool("mousemove", px + 90, py + 50, "mousemove", px + 120, py + 70)
        self.calc.settle()
        check(self.where() == before, f"after {what} the window followed the pointer from {before} to {self.where()}")

    def check_out_of_taskbar_and_pager(self, when):
        """The window manager has the calculator's window left out of
        taskbars and pagers, once it has done what the program asked."""
        self.calc.settle()
        state = self.x11.atom_names(self.calc.window, "_NET_WM_STATE")
        for wanted in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            check(wanted in state, f"{when}: _NET_WM_STATE is {state}, without {wanted}")

    @contextlib.contextmanager
    def window_manager_stopped(self):
        """Holds the window manager, if there is one apart from the display
        server, stopped: what it is sent meanwhile waits for it, as for a
        busy one."""
        if self.stoppable_wm is None:
            yield
            return
        os.kill(self.stoppable_wm.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.stoppable_wm.pid, signal.SIGCONT)

    def check_landed(self, start, by, how):
        """The drag by `by` kept the point pressed under the pointer, to a
        pixel; or, where the desktop decides (below), it moved the window
        no further than the drag (the slip measured and printed)."""
        self.calc.settle()
        now = self.where()
        expected = (start[0] + by[0], start[1] + by[1])
        slip = (now[0] - expected[0], now[1] - expected[1])
        room = (1, 1)
        if self.manager in LANDS_WHERE_THE_DESKTOP_LETS_IT:
            room = (abs(by[0]), abs(by[1]))
            print(f"[{self.manager}] {how}: dragged by {by}, the pressed point slipped by {slip}",
                  file=sys.stderr, flush=True)
        check(abs(slip[0]) <= room[0] and abs(slip[1]) <= room[1],
              f"{how}: dragged by {by} from {start}, the calculator landed at {now}, not {expected}")
        check(not self.x11.pointer_grabbed(), f"{how}: the pointer is still held after the drag")

    def drag(self, start, by, steps, pause=None):
        """A drag from start by `by` in the steps given, with `pause`
        seconds between steps (none: moves as fast as they come)."""
        moves = []
        for i in range(1, steps + 1):
            if pause:
                moves += ["sleep", pause]
            moves += ["mousemove", start[0] + by[0] * i // steps, start[1] + by[1] * i // steps]
        self.x11.xdotool("mousemove", *start, "mousedown", 1, *moves, "mouseup", 1)

    def drag_to(self, grip, target):
        """Presses the window at `grip` (a point of it) and drags the pointer
        to `target` on the screen."""
        start = self.on_face(grip)
        self.drag(start, (target[0] - start[0], target[1] - start[1]), steps=20)
        self.calc.settle()

    def on_work_area(self):
        """The window's part on the work area: width, height."""
        x, y, w, h = self.x11.geometry(self.calc.window)
        ax, ay, aw, ah = self.x11.work_area()
        return max(0, min(x + w, ax + aw) - max(x, ax)), max(0, min(y + h, ay + ah) - max(y, ay))

    def grip_on_work_area(self):
        """A point of the bare rim that is on the work area, in the window."""
        x, y = self.where()
        ax, ay, aw, ah = self.x11.work_area()
        for grip in NEAR_CORNER.values():
            gx, gy = self.on_face(grip)
            if ax <= gx < ax + aw and ay <= gy < ay + ah:
                return grip
        raise kit.Failure(f"no corner of the calculator at {x},{y} is on the work area to grasp it by")

    def open_warning(self):
        self.calc.click("number6", "operator0", "number0", "operator4")
        box = self.session.wait_for("the warning", lambda: (self.calc.other_windows() or [None])[0])
        self.calc.settle()
        return box

    def check_warning_centred(self, box, where):
        bx, by, bw, bh = self.x11.frame(box)
        cx, cy, cw, ch = self.x11.frame(self.calc.window)
        ax, ay, aw, ah = self.x11.work_area()
        inside = bx >= ax and by >= ay and bx + bw <= ax + aw and by + bh <= ay + ah
        check(inside, f"the warning's frame {bx},{by} {bw}x{bh} over a calculator {where} leaves the work area "
              f"{ax},{ay} {aw}x{ah}")
        # Centred, unless the screen's edge keeps it in.
        free_x = ax < cx + cw / 2 - bw / 2 and cx + cw / 2 + bw / 2 < ax + aw
        free_y = ay < cy + ch / 2 - bh / 2 and cy + ch / 2 + bh / 2 < ay + ah
        off = (bx + bw / 2 - (cx + cw / 2), by + bh / 2 - (cy + ch / 2))
        check((not free_x or abs(off[0]) <= 2) and (not free_y or abs(off[1]) <= 2),
              f"the warning's frame over a calculator {where} is off its centre by {off[0]:.1f},{off[1]:.1f} "
              f"(frame {bx},{by} {bw}x{bh}, calculator {cx},{cy} {cw}x{ch})")

    def dismiss_with_return_and_check_six(self, box):
        self.x11.xdotool("key", "Return")
        self.session.wait_for("the warning to close", lambda: box not in self.calc.other_windows())
        self.check_six_kept()

    def check_six_kept(self):
        shown = self.settled_picture()
        self.calc.click("cancel", "number6")  # '6,' keyed afresh looks the same
        check(self.settled_picture() == shown, "after the warning the display does not show '6,'")

    # clicks and drags of the face

    def test_a_click_with_no_gap_leaves_the_window(self):
        self.x11.xdotool("mousemove", *self.on_face(BESIDE_OFF), "mousedown", 1, "mouseup", 1)
        self.check_not_held("a click with no gap")

    def test_a_click_while_the_program_is_stopped_leaves_the_window(self):
        pid = self.session.program.pid
        self.x11.xdotool("mousemove", *self.on_face())
        os.kill(pid, signal.SIGSTOP)
        try:
            self.x11.xdotool("mousedown", 1, "sleep", 0.05, "mouseup", 1)
        finally:
            os.kill(pid, signal.SIGCONT)
        self.check_not_held("a click while the program was stopped")

    def test_a_drag_moving_straight_after_the_press_keeps_its_grip(self):
        start = self.where()
        self.drag(self.on_face(), (200, 100), steps=40)
        self.check_landed(start, (200, 100), "5 px steps straight after the press")

    def test_a_fast_flick_keeps_its_grip(self):
        start = self.where()
        self.drag(self.on_face(), (150, 60), steps=6, pause=0.001)
        self.check_landed(start, (150, 60), "a flick in 1 ms steps")

    def test_a_drag_with_the_program_stopped_across_the_press_keeps_its_grip(self):
        start = self.where()
        px, py = self.on_face()
        pid = self.session.program.pid
        self.x11.xdotool("mousemove", px, py)
        os.kill(pid, signal.SIGSTOP)
        try:
            self.x11.xdotool("mousedown", 1, *[a for i in (1, 2, 3) for a in ("mousemove", px + 6 * i, py + 3 * i)])
        finally:
            os.kill(pid, signal.SIGCONT)
        self.x11.xdotool("mousemove", px + 90, py + 45, "mouseup", 1)
        self.check_landed(start, (90, 45), "the program stopped across the press")

    def test_a_drag_after_a_held_back_drag_keeps_its_grip(self):
        # Pressed near its bottom-right corner and dragged into the work
        # area's top-left corner, the window is held back short of the
        # pointer: by the window manager, or by the program keeping a part
        # of it on the screen. (Into the work area's corner, not the
        # screen's: let go over GNOME's top bar, the pointer would open the
        # overview.)
        grip = NEAR_CORNER["bottom-right"]
        start = self.on_face(grip)
        ax, ay, _, _ = self.x11.work_area()
        corner = (ax + INTO_CORNER, ay + INTO_CORNER)
        by = (corner[0] - start[0], corner[1] - start[1])
        self.x11.xdotool("mousemove", *start, "mousedown", 1,
                         *[a for i in range(1, 21) for a in ("mousemove", start[0] + by[0] * i // 20,
                                                             start[1] + by[1] * i // 20)])
        self.calc.settle()
        held = self.where()
        check(self.on_work_area() != (0, 0), f"the drag into the corner left the calculator off the screen, at {held}")
        # The window manager, busy, has yet to answer the last moves of that
        # drag when the button is let go and the window pressed again: the
        # program cannot have heard where the window was held. The second
        # drag starts from where the window really is.
        with self.window_manager_stopped():
            self.x11.xdotool("mousemove", corner[0] + 1, corner[1] + 1, "mousemove", *corner, "mouseup", 1)
            self.drag(self.on_face(grip), (300, 300), steps=30)
        self.check_landed(held, (300, 300), f"pressed again at {grip} in the window held back at {held}")

    def test_a_graspable_part_stays_on_the_screen(self):
        ax, ay, aw, ah = self.x11.work_area()
        left, top = ax + INTO_CORNER, ay + INTO_CORNER
        right, bottom = ax + aw - 1 - INTO_CORNER, ay + ah - 1 - INTO_CORNER
        corners = {"top-left": ((left, top), "bottom-right"), "top-right": ((right, top), "bottom-left"),
                   "bottom-left": ((left, bottom), "top-right"), "bottom-right": ((right, bottom), "top-left")}
        for corner, (target, far_side) in corners.items():
            with self.subTest(corner=corner):
                self.drag_to(self.grip_on_work_area(), (ax + aw // 2, ay + ah // 2))  # back in the middle
                # Pressed at its far side, the window is dragged as far past
                # the corner as the pointer can take it.
                self.drag_to(NEAR_CORNER[far_side], target)
                width, height = self.on_work_area()
                least = self.px((GRASPABLE, GRASPABLE))
                check(width >= least[0] and height >= least[1],
                      f"dragged into the work area's {corner} corner, the calculator at {self.where()} keeps "
                      f"{width}x{height} px on it, less than {least[0]}x{least[1]}")

    # the warning

    def test_the_warning_is_centred_over_the_unmoved_calculator(self):
        box = self.open_warning()
        self.check_warning_centred(box, "never moved")
        # A modal warning of the calculator's, not an ordinary window: no
        # minimising or maximising, where the window manager says what it allows.
        check("_NET_WM_STATE_MODAL" in self.x11.atom_names(box, "_NET_WM_STATE")
              and self.x11.atom_names(box, "_NET_WM_WINDOW_TYPE")[:1] == ["_NET_WM_WINDOW_TYPE_DIALOG"],
              f"the warning is not a modal dialog: {self.x11.atom_names(box, '_NET_WM_STATE')}, "
              f"{self.x11.atom_names(box, '_NET_WM_WINDOW_TYPE')}")
        check(self.x11.property(box, "WM_TRANSIENT_FOR") == [self.calc.window], "the warning is not the calculator's")
        if self.wm is not None:  # the desktop's own frame, title bar and all (kwin's is Breeze's)
            extents = self.x11.property(box, "_NET_FRAME_EXTENTS")
            check(len(extents) == 4 and extents[2] > 0, f"{self.manager} put no title bar on the warning: {extents}")
        allowed = self.x11.atom_names(box, "_NET_WM_ALLOWED_ACTIONS")
        unwanted = ("_NET_WM_ACTION_MAXIMIZE",) + (() if self.manager in MINIMISES_MODAL_DIALOGS else
                                                   ("_NET_WM_ACTION_MINIMIZE",))
        offered = [a for a in allowed if a.startswith(unwanted)]
        check(offered == [], f"{self.manager} offers to minimise or maximise the warning: {allowed}")
        self.dismiss_with_return_and_check_six(box)
        check("_NET_WM_STATE_SKIP_TASKBAR" in self.x11.atom_names(self.calc.window, "_NET_WM_STATE"),
              "the calculator came back into the taskbar")

    def test_the_warning_is_centred_over_a_moved_calculator_and_ok_closes_it(self):
        start = self.where()
        self.drag(self.on_face(), (260, 140), steps=20)
        self.check_landed(start, (260, 140), "the drag before the warning")
        box = self.open_warning()
        self.check_warning_centred(box, "moved")
        bx, by, bw, bh = self.x11.geometry(box)
        ok_x, ok_y = self.px(OK_FROM_BOTTOM_RIGHT)
        self.x11.xdotool("mousemove", bx + bw - ok_x, by + bh - ok_y, "click", 1)
        self.session.wait_for("the warning to close", lambda: box not in self.calc.other_windows())
        self.check_six_kept()

    def test_a_click_on_the_calculator_brings_the_warning_back_with_the_keyboard(self):
        box = self.open_warning()
        # Asked to minimise it (as a title bar's button does), the window
        # manager refuses, or the program shows it again at once.
        self.x11.xdotool("windowminimize", box)
        self.calc.settle()
        check(self.x11.viewable(box) and self.x11.viewable(self.calc.window),
              f"asked to minimise the warning, {self.manager} left the warning "
              f"{'shown' if self.x11.viewable(box) else 'hidden'} and the calculator "
              f"{'shown' if self.x11.viewable(self.calc.window) else 'hidden'}")
        bx, by, bw, bh = self.x11.frame(box)
        cx, cy, cw, ch = self.x11.frame(self.calc.window)
        # A point of the calculator's face the box does not cover.
        spot = next((cx + x, cy + y) for x, y in map(self.px, ((30, 100), (30, 310), (200, 310), (200, 100)))
                    if not (bx <= cx + x < bx + bw and by <= cy + y < by + bh))
        self.x11.xdotool("mousemove", *spot, "click", 1)
        self.calc.settle()
        check(self.x11.viewable(box), "after a click on the calculator the warning is not shown")
        check(self.x11.stacked_above(box, self.calc.window),
              "after a click on the calculator the warning is not stacked above it")
        focus = self.x11.input_focus()
        check(focus == box, f"after a click on the calculator the keyboard is {focus:#x}'s, not the warning's "
              f"{box:#x} (the calculator is {self.calc.window:#x})")
        if self.manager is not None:
            active = self.x11.active_window()
            check(active == box, f"after a click on the calculator {self.manager}'s active window is "
                  f"{active and hex(active)}, not the warning {box:#x}")
        self.dismiss_with_return_and_check_six(box)

    def test_the_warning_stays_on_the_screen_over_a_calculator_at_its_edge(self):
        # Each side in turn, the calculator pushed past it as far as leaves
        # the keys of 6 / 0 = and C on the screen (a manager may hold it back).
        start = self.where()
        (right, left), (top, bottom) = self.px((240, 12)), self.px((130, 295))
        for side, by in (("right", (self.screen[0] - right - start[0], 0)), ("left", (-start[0] - left, 0)),
                         ("top", (0, -start[1] - top)), ("bottom", (0, self.screen[1] - bottom - start[1]))):
            with self.subTest(side=side):
                self.drag(self.on_face(), by, steps=20)
                self.calc.settle()  # where the window manager let it stay
                self.calc.click("cancel")
                box = self.open_warning()
                self.check_warning_centred(box, f"at the screen's {side} edge")
                self.dismiss_with_return_and_check_six(box)
                back = self.where()
                self.drag(self.on_face(), (start[0] - back[0], start[1] - back[1]), steps=10)
                self.calc.settle()

    def test_the_warning_destroyed_from_outside_leaves_the_calculator_working(self):
        # Destroyed by another program, the warning is answered as a close
        # answers it: the calculator takes clicks again.
        box = self.open_warning()
        self.x11.xdotool("windowclose", box)
        before = self.settled_picture()
        self.calc.click("number7")
        check(self.settled_picture() != before, "with its warning destroyed from outside the calculator takes no clicks")
        check(self.session.program.poll() is None, "the program ended when its warning was destroyed")

    def test_the_warning_unmapped_from_outside_comes_back_with_a_click_on_the_calculator(self):
        # It may be back before the click: a window manager that hands the
        # keyboard to the calculator as it lets the box go has the program
        # map it again at once. (Done with the unmap, xdotool has had the
        # server do it before the click.)
        box = self.open_warning()
        self.x11.xdotool("windowunmap", box)
        self.calc.click("number7")
        self.calc.settle()
        check(self.x11.viewable(box), "the warning unmapped from outside stays off the screen after a click on "
              "the calculator, which waits for it")
        self.dismiss_with_return_and_check_six(box)

    def test_a_window_minimised_or_hidden_keeps_the_program_and_comes_back(self):
        """A desktop's minimising or hiding unmaps the window: that is no end
        of the program, and the window comes back as it was and works."""
        # How, the program stopped across it or not. Stopped, it hears of the
        # window let go only once it is held again (twice: as often as that).
        hidden = [("hidden", False), ("hidden while the program was stopped", True),
                  ("hidden again while the program was stopped", True)]
        ways = [(how, "windowunmap", "windowmap", stopped) for how, stopped in hidden]
        if self.manager is not None:
            ways.insert(0, ("minimised", "windowminimize", "windowactivate", False))
        for how, away, back, stopped in ways:
            with self.subTest(how=how):
                self.calc.click("cancel")
                self.first = self.settled_picture()
                if stopped:
                    os.kill(self.session.program.pid, signal.SIGSTOP)
                self.x11.xdotool(away, self.calc.window)
                if not stopped:
                    self.calc.settle()
                if how == "minimised" and self.x11.viewable(self.calc.window):
                    # mutter minimises no window that is kept out of the taskbar
                    self.skipTest(f"{self.manager} does not minimise a window left out of the taskbar")
                self.session.wait_for(f"the window to be {how}", lambda: not self.x11.viewable(self.calc.window))
                if not stopped:
                    self.calc.settle()
                    check(self.session.program.poll() is None, f"the program ended when its window was {how}")
                self.x11.xdotool(back, self.calc.window)
                self.session.wait_for("the window to come back", lambda: self.x11.viewable(self.calc.window))
                if stopped:
                    os.kill(self.session.program.pid, signal.SIGCONT)
                check(self.settled_picture() == self.first, f"the calculator {how} and back does not look as it did")
                if self.manager is not None:
                    self.check_out_of_taskbar_and_pager(f"{how} and back")
                self.calc.click("number7")
                check(self.settled_picture() != self.first, f"the calculator {how} and back does not take clicks")

    # keys

    def test_a_held_key_looks_pushed_in_and_a_press_taken_off_runs_nothing(self):
        self.x11.xdotool("mousemove", *self.calc.point("memoryclear"), "mousedown", 1)
        check(self.settled_picture() != self.first, "MC held down does not look pushed in")
        self.x11.xdotool("mouseup", 1)
        check(self.settled_picture() == self.first, "MC did not come back up once let go")

        self.x11.xdotool("mousemove", *self.calc.point("number7"), "mousedown", 1)
        check(self.settled_picture() != self.first, "7 held down does not look pushed in")
        self.x11.xdotool("mousemove", *self.on_face())
        check(self.settled_picture() == self.first, "7 did not come back up as the pointer left it")
        self.x11.xdotool("mouseup", 1)
        check(self.settled_picture() == self.first, "a press released off its key changed the calculator")

    # the end

    def test_the_end_waits_for_a_window_manager_stopped_for_a_moment(self):
        # Closed while its window manager is stopped, the program withdraws
        # its window and waits: the window is destroyed only once the
        # manager, running again, has let it go.
        if self.stoppable_wm is None:
            self.skipTest("no window manager to stop apart from the display server")
        self.wait_until_started_fully()
        with self.x11.what_becomes_of(self.calc.window) as seen:
            with self.window_manager_stopped():
                self.x11.ask_to_close(self.calc.window, through_window_manager=False)
                self.session.wait_for("the program to withdraw its window",
                                      lambda: not self.x11.viewable(self.calc.window))
            ended = self.session.wait_for_exit("a close", deadline=10)
        check(ended == 0, f"the program ended with status {ended}")
        check(seen[:1] == ["WM_STATE"] and seen[-1:] == ["destroyed"],
              f"the window was destroyed before {self.manager} let it go: {seen}")

    def test_off_ends_the_program_after_its_window_manager_has_died(self):
        # A window manager that dies (killed) leaves WM_STATE on the window
        # and nobody to let it go: the program waits a moment for it (a
        # second), no longer.
        if self.stoppable_wm is None:
            self.skipTest("no window manager to end apart from the display server")
        self.wait_until_started_fully()
        self.stoppable_wm.kill()
        self.stoppable_wm.wait()
        check(self.x11.property(self.calc.window, "WM_STATE") != [], "the window lost WM_STATE with its manager")
        self.calc.click("off")
        ended = self.session.wait_for_exit("OFF with the window manager dead", deadline=10)
        check(ended == 0, f"the program ended with status {ended}")

    def test_the_program_ends_from_outside_with_its_status(self):
        for number, (how, end, status, cuts, lets_go) in enumerate(ENDS):
            with self.subTest(end=how):
                if number > 0 or cuts:
                    self.session.stop_program()
                    self.start_program(cut_connection_env(self.session) if cuts else None)
                self.wait_until_started_fully()
                with self.x11.what_becomes_of(self.calc.window) as seen:
                    end(self)
                    ended = self.session.wait_for_exit(how, deadline=10)
                check(ended == status, f"{how}: the program ended with status {ended}, not {status}; it wrote: "
                      f"{self.session.output()[-500:] or 'nothing'}")
                if self.wm is not None and lets_go:
                    # Destroyed before the window manager has let it go, it
                    # may take the manager down with it (mutter 43 ends).
                    check(seen[:1] == ["WM_STATE"] and seen[-1:] == ["destroyed"],
                          f"{how}: the window manager did not let the window go before it was destroyed: {seen}")


class UnderWindowManager(OnX11, unittest.TestCase):
    def test_kept_out_of_taskbars_unframed_at_home(self):
        self.check_out_of_taskbar_and_pager("at the start")
        extents = self.x11.property(self.calc.window, "_NET_FRAME_EXTENTS")
        check(extents in ([], [0, 0, 0, 0]), f"the window manager framed the calculator: {extents}")
        check(self.where() == self.px(HOME), f"the calculator opened at {self.where()}, not {self.px(HOME)}")


class AtTheDesktopsScale(unittest.TestCase):
    """On GNOME's Wayland, where the program chooses to run through
    Xwayland, at the monitor's scales 1 and 2: the window is drawn at the
    desktop's scale, as GNOME tells it to X11 programs, and shown pixel for
    pixel, sharp (the shell does not stretch it); it opens at its own place
    and its keys are where they are drawn."""

    def test_drawn_at_the_desktops_scale_and_shown_pixel_for_pixel(self):
        if kit.ARGS.get("manager") != "gnome-shell-wayland":
            self.skipTest("the program runs through Xwayland on GNOME's Wayland only")
        keymap = kit.Keymap(kit.ARGS["keymap"])
        for scale in (1, 2):
            with self.subTest(scale=scale), kit.Session(f"gnome-scale-{scale}") as session:
                shell = session.start_gnome_shell_wayland(SCREEN, scale=scale)
                session.start_program(kit.ARGS["program"], platform=None)
                shown = session.wait_for("the calculator's window", lambda: shell.windows(session.program.pid))
                check([w.x11 for w in shown] == [True], f"the program did not run through Xwayland: {shown}")
                calc = kit.RunningCalculator(session, keymap, None)
                calc.settle()
                x, y, width, height = session.x11.geometry(calc.window)
                check((width, height) == (WINDOW[0] * scale, WINDOW[1] * scale),
                      f"at scale {scale} the window is {width}x{height} pixels, not drawn at the desktop's scale")
                check((x, y) == (HOME[0] * scale, HOME[1] * scale), f"at scale {scale} the window opened at {x},{y}")
                shown = [w.rect for w in shell.windows(session.program.pid)]
                check(shown == [(x, y, width, height)],
                      f"the shell shows the window as {shown}, not pixel for pixel as {x},{y} {width}x{height}")
                first = calc.picture()
                cx, cy = keymap["number7"].centre
                session.x11.xdotool("mousemove", x + cx * scale, y + cy * scale, "click", 1)
                calc.settle()
                check(calc.picture() != first, f"at scale {scale} a click on 7 changed nothing")


if __name__ == "__main__":
    kit.main("program", "keymap", "manager")
