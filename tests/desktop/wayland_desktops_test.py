#!/usr/bin/python3
"""The real program on the Wayland compositors people use (sway,
kwin_wayland, mutter), each headless, with pointer and keyboard input given
the way devices give it:

- a click on the bare face, with no gap between press and release or with
  the program stopped across it, leaves the window where it was and not
  following the pointer; so does a click whose release comes in just as the
  program asks for the move (its main thread held there, by gdb, until its
  reading thread has read the release);
- a drag keeps the point pressed under the pointer at the pace of a hand
  (on Qt's wayland-egl platform too);
  a drag straight after the press, a flick and a drag with the program
  stopped across the press land where the compositor lets them (the
  compositor starts the move from where the pointer is when it reads the
  program's request), and leave nothing held;
- a drag into a corner: what the compositor leaves on the screen;
- the division-by-zero warning: where it opens (centred, frame and all, on
  kwin), and after a click on the calculator it is still reachable with the
  keyboard (back on top with it where the compositor lets a program ask);
- minimised (where the compositor minimises) and brought back, the
  program keeps running and takes clicks;
- OFF, and the window closed by the compositor, end the program with
  status 0; the compositor going away ends it too.

On Wayland the program's view of the pointer is the one round trip with it
that the tests have: the program runs with WAYLAND_DEBUG=client, and once
it has logged a pointer event the tests sent, it has read everything the
compositor sent before (it reads its events in order). What happened to
the window is asked of the compositor.

usage: wayland_desktops_test.py CALCOLATRICE KEYMAP_TOOL sway|kwin_wayland|mutter DESKTOP_ENTRY [unittest options]
"""
import os
import re
import signal
import sys
import time
import unittest

import kit
from kit import check, wayland

BARE_FACE = (113, 313)    # bare body under the keys, in the window
BESIDE_OFF = (30, 100)    # bare face left of the memory keys' row, above it
NEAR_CORNER = (3, 3)      # bare face by the window's top-left corner
OK_FROM_BOTTOM_RIGHT = (52, 24)  # the middle of the warning's OK button, from its bottom-right corner
GRIP = 2                  # how far the pressed point may slip in a drag at a hand's pace
HAND_START = [(1, 0), (1, 1), (1, 0), (1, 1), (2, 1), (2, 1)]  # a hand's first motions, in pixels

# Where the warning comes back on top with the keyboard after a click on the
# calculator (shown anew, it is put there as any new window); elsewhere it
# must at least stay reachable.
BACK_WITH_THE_KEYBOARD = {"sway": True, "kwin_wayland": True, "mutter": True}

# Where the compositor opens the warning centred over the calculator, frame
# and all (kwin, with its Breeze frame); elsewhere where it opens is
# measured (sway centres the box without its title bar, 11.5 px high).
CENTRED_FRAME_AND_ALL = {"kwin_wayland"}

COMPOSITORS = {"sway": "Sway", "kwin_wayland": "KWin", "mutter": "Mutter"}

# What the program asks when the calculator is activated over its warning.
# (Qt asks for the calculator's own activation too: that is not an answer.)
ACTIVATION_ANSWER = re.compile(r'-> (?:xdg_activation_v1@\d+\.activate\("[^"]*", wl_surface@(\d+)\)|xdg_surface@\d+\.(get_toplevel)\()')
MOVE_ASKED = re.compile(r"-> xdg_toplevel@\d+\.move\(wl_seat@\d+, (\d+)\)")
RELEASE = re.compile(r"\] wl_pointer@\d+\.button\((\d+), \d+, \d+, 0\)")
POINTER_EVENT = re.compile(r"\] wl_pointer@\d+\.(enter|motion|button|leave)\(")


def report(text):
    """A measured figure, for the log of the run."""
    print(f"[{kit.ARGS['compositor']}] {text}", file=sys.stderr, flush=True)


def wait_for_exit(session, why):
    """The program's exit status once it has ended; a failure to end says
    where its threads are."""
    try:
        return session.wait_for_exit(why)
    except kit.Failure as failure:
        raise kit.Failure(f"{failure}\n{kit.program_stacks(session.program)}") from None


def start_compositor(case):
    """A session with a private bus and the compositor named on the command
    line, for a test case; ended with the case."""
    case.session = kit.Session("wl-" + kit.ARGS["compositor"])
    case.addCleanup(case.session.close)
    case.session.start_dbus()
    case.desk = getattr(wayland, COMPOSITORS[kit.ARGS["compositor"]])(case.session)
    case.session.env["WAYLAND_DISPLAY"] = case.desk.socket_path


class ThroughAccessibility(unittest.TestCase):
    """What a screen reader does, on every compositor (the only input mutter
    takes here): the program runs as a Wayland client saying nothing, keys
    work, the memory is never heard, the warning is an alert closed by its
    OK, and OFF ends the program with status 0. And the app id."""

    def setUp(self):
        start_compositor(self)

    def test_works_saying_nothing_and_off_ends_it(self):
        a11y = kit.Accessibility(self.session, kit.Keymap(kit.ARGS["keymap"]))
        self.session.start_program(kit.ARGS["program"], "wayland", accessible=True)
        app = a11y.application()
        keys, display = a11y.keys(app), a11y.display(app)
        check(a11y.read(display) == "0,", f"the display reads {display.name!r} at start, not '0,'")
        a11y.press_reading(keys, display, [("uno", "1,"), ("due", "12,"), ("più", "12,"), ("tre", "3,"), ("uguale", "15")])
        a11y.press_reading(keys, display, kit.MEMORY_4567)
        check(a11y.holders_of(app, "4567") == [], f"the memory is heard from {a11y.holders_of(app, '4567')}")
        for key in ("cancella tutto", "sei", "diviso", "zero", "uguale"):
            a11y.press(keys[key])
        box = a11y.other_windows(app)
        pyatspi = a11y.pyatspi
        check([b.getRole() for b in box] == [pyatspi.ROLE_ALERT], f"not one alert: {[b.getRoleName() for b in box]}")
        a11y.press(pyatspi.utils.findDescendant(box[0], lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
        self.session.wait_for("the warning to close", lambda: a11y.other_windows(app) == [])
        check(a11y.read(display) == "6,", f"the display reads {display.name!r} after the warning, not '6,'")
        said = self.session.output()
        check(said == "", f"the program wrote this on {kit.ARGS['compositor']}:\n{said}")
        a11y.end_with_off(keys)

    def test_tells_the_compositor_the_desktop_entry_it_belongs_to(self):
        expected = os.path.basename(kit.ARGS["entry"]).removesuffix(".desktop")
        self.session.start_program(kit.ARGS["program"], "wayland", extra_env={"WAYLAND_DEBUG": "client"})
        said = self.session.wait_for("the program to give its window an app id", lambda: re.findall(
            r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', self.session.output()) or kit.NotYet("no set_app_id yet"))
        check(said == [expected], f"the window's app id is {said}, not the desktop entry's {expected!r}")


    def test_on_gnome_with_no_x_server_answering_it_runs_on_wayland(self):
        # Where it would choose Xwayland (a GNOME session), a display that
        # does not answer leaves it on Wayland.
        gnome = {"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME", "DISPLAY": ":999",
                 "WAYLAND_DEBUG": "client"}
        self.session.start_program(kit.ARGS["program"], platform=None, extra_env=gnome)
        self.session.wait_for("the program's window on Wayland", lambda: re.search(
            r"-> xdg_toplevel@\d+\.set_app_id\(", self.session.output()))

    def test_the_program_ends_when_the_compositor_goes_away(self):
        # Qt's Wayland client ends the program when its connection breaks.
        self.session.start_program(kit.ARGS["program"], "wayland", extra_env={"WAYLAND_DEBUG": "client"})
        self.session.wait_for("the program's window to be configured", lambda: re.search(
            r"-> xdg_surface@\d+\.ack_configure", self.session.output()))
        self.desk.process.terminate()
        self.desk.process.wait(timeout=30)
        status = self.session.wait_for_exit("the compositor went away", deadline=10)
        said = [line for line in self.session.output().splitlines() if not line.startswith("[")]
        report(f"the compositor gone: the program ended with status {status}, saying {said or 'nothing'}")
        check(status is not None and status >= 0, f"the program was killed by signal {-status} when the compositor went away")

class OnCompositor(unittest.TestCase):
    def setUp(self):
        start_compositor(self)
        if not self.desk.can_drive_pointer:
            self.skipTest(f"{self.desk.name}: no pointer input from outside here, nor window positions "
                          "(see kit/wayland.py)")
        if os.environ.get("CALC_KEEP_OUTPUT"):  # a folder to keep what the program wrote in each case
            self.addCleanup(lambda: open(os.path.join(os.environ["CALC_KEEP_OUTPUT"], self.id().rsplit(".", 1)[1]),
                                         "w").write(self.session.output()))
        self.keymap = kit.Keymap(kit.ARGS["keymap"])
        self.start_program("wayland")

    def start_program(self, platform):
        self.session.start_program(kit.ARGS["program"], platform, extra_env={"WAYLAND_DEBUG": "client"})
        pid = self.session.program.pid
        self.calc = self.session.wait_for("the calculator's window", lambda: self.desk.windows(pid))[0]
        # The pointer on the face, and the program told of it.
        self.move_to(*self.on_face(), expect_read=True)

    # the program's view of the pointer

    def pointer_events_read(self):
        return [m.group(1) for m in map(POINTER_EVENT.search, self.session.output().splitlines()) if m]

    def wait_read(self, count, what):
        """Waits until the program has read at least count pointer events."""
        self.session.wait_for(f"the program to read {what}", lambda: len(self.pointer_events_read()) >= count
                              or kit.NotYet(self.pointer_events_read()[-6:]))

    # the windows as the compositor has them

    def windows(self):
        return self.desk.windows(self.session.program.pid)

    def calculator(self):
        found = [w for w in self.windows() if w.ident == self.calc.ident]
        check(len(found) == 1, f"the calculator's window is gone: {self.windows()}")
        return found[0]

    def where(self):
        return self.calculator().rect[:2]

    def on_face(self, point=BARE_FACE):
        x, y = self.where()
        return x + point[0], y + point[1]

    # input

    pointer_at = None

    def move_to(self, x, y, expect_read=False):
        """Moves the pointer; returns once the compositor has dealt with it
        and, if it is over the program's window and nothing holds it, the
        program has read it; or once the window has moved with it (a move
        under way takes the pointer's motion from the program)."""
        if (x, y) == self.pointer_at:
            return "read"  # nothing to send: the program has it already
        before_events, before_at = len(self.pointer_events_read()), self.where()
        self.desk.pointer.move(x, y)
        self.desk.round_trip()
        self.pointer_at = (x, y)
        if not expect_read:
            return None

        def read_or_moved():
            if len(self.pointer_events_read()) > before_events:
                return "read"
            return "moved" if self.where() != before_at else None

        return self.session.wait_for(f"the program to read the pointer at {x},{y}, or the window to move", read_or_moved)

    def press(self, down):
        self.desk.pointer.button(down)
        self.desk.round_trip()

    def click_no_gap(self):
        self.desk.pointer.button(True, flush=False)
        self.desk.pointer.button(False)
        self.desk.round_trip()

    def click_control(self, *names):
        for name in names:
            cx, cy = self.keymap[name].centre
            x, y = self.where()
            self.move_to(x + cx, y + cy, expect_read=True)
            read = len(self.pointer_events_read())
            self.click_no_gap()
            self.wait_read(read + 2, f"the click on {name}")

    def check_not_held(self, what):
        """The program has read the click, and moving the pointer over the
        face then moves nothing: first by a little, read by the program each
        time, then by 100 pixels."""
        before = self.where()
        px, py = self.on_face()  # back over the face, from wherever it was let go
        for step, (dx, dy) in enumerate(((0, 0), (3, 2), (6, 4), (100, 50)), 1):
            how = self.move_to(px + dx, py + dy, expect_read=True)
            check(how == "read" and self.where() == before,
                  f"after {what} the window followed the pointer from {before} to {self.where()} (step {step})")

    def drag(self, by, steps, pace, grip=BARE_FACE):
        """Presses on the bare face and drags by `by` in `steps` equal steps,
        then releases; pace: 'hand' (1 px per motion at first, each read by
        the program before the next, as a hand starting a drag gives),
        'fast' (straight after the press, each as soon as the compositor has
        dealt with the one before), 'flick' (1 ms apart, all at once for the
        compositor). Returns where the window started."""
        start = self.where()
        px, py = self.on_face(grip)
        self.move_to(px, py, expect_read=True)
        read = len(self.pointer_events_read())
        self.press(True)
        if pace == "hand":
            self.wait_read(read + 1, "the press")
            self.hand_steps((px, py), (px + by[0], py + by[1]), steps)
        else:
            for i in range(1, steps + 1):
                if pace == "flick":
                    time.sleep(0.001)
                self.desk.pointer.move(px + by[0] * i // steps, py + by[1] * i // steps)
                if pace == "fast":
                    self.desk.round_trip()
            self.pointer_at = (px + by[0], py + by[1])
            self.desk.round_trip()
        self.press(False)
        return start

    def hand_steps(self, start, end, steps):
        """Moves the pointer as a hand starting a drag does: by a pixel or
        two at first, each motion read by the program before the next (or
        taken by a move under way), then on to the end in `steps` steps."""
        x, y = start
        for dx, dy in HAND_START:
            x, y = x + dx, y + dy
            self.move_to(x, y, expect_read=True)
        for i in range(1, steps + 1):
            self.move_to(x + (end[0] - x) * i // steps, y + (end[1] - y) * i // steps, expect_read=True)

    def landed(self, start, by, how):
        """Where the drag left the window against where it keeps the point
        pressed under the pointer: the slip, x and y."""
        now = self.where()
        slip = (now[0] - start[0] - by[0], now[1] - start[1] - by[1])
        report(f"{how}: dragged by {by}, the window moved by {(now[0] - start[0], now[1] - start[1])}; "
               f"the pressed point slipped by {slip}")
        return slip

    # the window and the pointer

    def test_a_click_with_no_gap_leaves_the_window(self):
        self.move_to(*self.on_face(BESIDE_OFF), expect_read=True)
        read = len(self.pointer_events_read())
        self.click_no_gap()
        self.wait_read(read + 2, "the press and the release")
        self.check_not_held("a click with no gap")

    def test_a_click_while_the_program_is_stopped_leaves_the_window(self):
        read = len(self.pointer_events_read())
        pid = self.session.program.pid
        os.kill(pid, signal.SIGSTOP)
        try:
            self.press(True)
            self.press(False)
        finally:
            os.kill(pid, signal.SIGCONT)
        self.wait_read(read + 2, "the press and the release")
        self.check_not_held("a click while the program was stopped")

    def test_a_release_read_while_the_move_is_asked_for_moves_nothing(self):
        # The program asks for the move once it has handed out what it has
        # read; the release comes in just then: its main thread is held where
        # the request begins until the release has been read by the
        # program's reading thread, and takes it in when let go.
        read = len(self.pointer_events_read())
        held = kit.HeldThread(self.session.program.pid, "calc::FaceDrag::AskWindowSystemToMove")
        self.addCleanup(held.close)
        self.press(True)
        held.wait_until_held("the program to begin asking for the move")
        self.press(False)
        self.desk.round_trip()  # the compositor has sent the release to every client by now
        self.session.wait_for("the program to read the release", held.took_everything_in)
        held.let_go()
        held.close()
        self.wait_read(read + 2, "the press and the release")
        # A move asked for with the press's serial is refused by every
        # compositor once the button is up; with the release's, sway grants it.
        said = self.session.output()
        release = RELEASE.findall(said)[-1]
        asked = MOVE_ASKED.findall(said)
        check(release not in asked, f"the program asked for a move with the release's serial {release}: {asked}")
        self.check_not_held("a release read while the move was asked for")

    def test_a_drag_at_a_hands_pace_keeps_its_grip(self):
        by = (200, 100)
        start = self.drag(by, steps=10, pace="hand")
        slip = self.landed(start, by, "a drag at a hand's pace")
        check(abs(slip[0]) <= GRIP and abs(slip[1]) <= GRIP,
              f"a drag at a hand's pace slipped by {slip}, more than {GRIP} px")
        self.check_not_held("a drag at a hand's pace")

    def test_a_drag_on_qts_wayland_egl_platform_keeps_its_grip(self):
        # Qt's other name for its Wayland platform, which users of sway often
        # give (QT_QPA_PLATFORM=wayland-egl): the same Wayland client.
        self.session.stop_program()
        self.desk.pointer.move(0, 0)  # off the window to come, to move onto it
        self.desk.round_trip()
        self.pointer_at = (0, 0)
        self.start_program("wayland-egl")
        by = (120, 60)
        start = self.drag(by, steps=6, pace="hand")
        slip = self.landed(start, by, "a drag on wayland-egl")
        check(abs(slip[0]) <= GRIP and abs(slip[1]) <= GRIP, f"a drag on wayland-egl slipped by {slip}")

    def test_a_drag_straight_after_the_press_lands_and_lets_go(self):
        # The compositor starts the move from where the pointer is when it
        # reads the program's request, and the pointer has run on by then:
        # the slip is the compositor's, measured here, not checked.
        by = (200, 100)
        start = self.drag(by, steps=40, pace="fast")
        slip = self.landed(start, by, "5 px steps straight after the press")
        check(abs(slip[0]) <= by[0] and abs(slip[1]) <= by[1], f"the window moved beyond the drag: slip {slip}")
        self.check_not_held("a drag straight after the press")

    def test_a_flick_lands_and_lets_go(self):
        by = (150, -60)
        start = self.drag(by, steps=6, pace="flick")
        slip = self.landed(start, by, "a flick in 1 ms steps")
        check(abs(slip[0]) <= abs(by[0]) and abs(slip[1]) <= abs(by[1]), f"the window moved beyond the flick: slip {slip}")
        self.check_not_held("a flick")

    def test_a_drag_with_the_program_stopped_across_the_press(self):
        # What the pointer does while the program cannot answer is lost to
        # the move: the slip is at most that, and no more.
        start = self.where()
        px, py = self.on_face()
        self.move_to(px, py, expect_read=True)
        read = len(self.pointer_events_read())
        pid = self.session.program.pid
        os.kill(pid, signal.SIGSTOP)
        try:
            self.press(True)
            for i in (1, 2, 3):
                self.move_to(px + 6 * i, py + 3 * i)
        finally:
            os.kill(pid, signal.SIGCONT)
        self.wait_read(read + 1, "the press")
        self.hand_steps((px + 18, py + 9), (px + 90, py + 45), steps=10)
        self.press(False)
        slip = self.landed(start, (90, 45), "the program stopped across the press")
        check(-18 - GRIP <= slip[0] <= GRIP and -9 - GRIP <= slip[1] <= GRIP,
              f"the program stopped across a press slipped by {slip}, more than the 18,9 moved meanwhile")
        self.check_not_held("a drag with the program stopped across the press")

    def test_a_drag_into_the_corner_leaves_what_the_compositor_leaves(self):
        # Held by the face's top-left corner and dragged with the pointer to
        # the screen's bottom-right one: the compositor moves the window, and
        # the program cannot keep any of it on the screen.
        screen_w, screen_h = self.desk.screen
        x, y = self.on_face(NEAR_CORNER)
        by = (screen_w - 1 - x, screen_h - 1 - y)
        start = self.drag(by, steps=20, pace="hand", grip=NEAR_CORNER)
        left, top, width, height = self.calculator().rect
        seen = (max(0, min(left + width, screen_w) - max(left, 0)), max(0, min(top + height, screen_h) - max(top, 0)))
        report(f"a drag into the bottom-right corner: the window at {left},{top}, {seen[0]}x{seen[1]} px of it on the screen")
        check(self.where() != start, "a drag into the corner did not move the window")
        check(seen[0] > 0 and seen[1] > 0, "a drag into the corner left none of the window on the screen")

    # the warning

    def open_warning(self):
        self.click_control("number6", "operator0", "number0", "operator4")
        return self.session.wait_for("the warning", self.box)

    def box(self):
        """The program's one window besides the calculator, else None. (On
        Wayland the warning may be shown anew to come back on top: it is
        another window each time.)"""
        others = [w for w in self.windows() if w.ident != self.calc.ident]
        check(len(others) <= 1, f"the program has {len(others) + 1} windows: {self.windows()}")
        return others[0] if others else None

    def test_the_warning_opens_over_the_calculator_wholly_on_the_screen(self):
        warning = self.open_warning()
        bx, by_, bw, bh = warning.rect
        cx, cy, cw, ch = self.calculator().rect
        off = (bx + bw / 2 - (cx + cw / 2), by_ + bh / 2 - (cy + ch / 2))
        report(f"the warning {warning.rect} over the calculator {self.calculator().rect}: off its centre by {off}; "
               f"stacking {self.windows()}")
        sw, sh = self.desk.screen
        check(0 <= bx and 0 <= by_ and bx + bw <= sw and by_ + bh <= sh,
              f"the warning {warning.rect} leaves the screen {sw}x{sh}")
        if kit.ARGS["compositor"] in CENTRED_FRAME_AND_ALL:
            check(abs(off[0]) <= 2 and abs(off[1]) <= 2, f"the warning's frame is off its centre by {off}")

    def test_a_click_on_the_calculator_leaves_the_warning_reachable_with_the_keyboard(self):
        for key in ("Return", "Escape"):
            with self.subTest(key=key):
                self.check_warning_reachable(key)

    def check_warning_reachable(self, key):
        bx, by_, bw, bh = self.open_warning().rect
        cx, cy, cw, ch = self.calculator().rect
        spot = next((cx + x, cy + y) for x, y in ((30, 100), (30, 310), (200, 310), (200, 100))
                    if not (bx <= cx + x < bx + bw and by_ <= cy + y < by_ + bh))
        self.move_to(*spot, expect_read=True)
        answers = len(ACTIVATION_ANSWER.findall(self.session.output()))
        calculator_surface = re.search(r"wl_pointer@\d+\.enter\(\d+, wl_surface@(\d+)", self.session.output()).group(1)
        self.click_no_gap()

        # The click activates the calculator, and the program answers: it asks
        # for the warning's activation, or shows it anew; once shown anew,
        # the compositor has put it where it puts a new window.
        def answered():
            said = [m for m in ACTIVATION_ANSWER.findall(self.session.output())[answers:] if m[0] != calculator_surface]
            return said or kit.NotYet(self.windows())

        said = self.session.wait_for("the program to answer the calculator's activation", answered)
        if any(shown_anew for _, shown_anew in said):
            self.session.wait_for("the warning shown anew", self.box)
        self.desk.round_trip()
        stack = self.windows()
        warning = self.box()
        check(warning is not None, "the warning went away on a click on the calculator")
        on_top = stack[-1].ident == warning.ident
        focused = warning.focused
        report(f"after a click on the calculator: the warning on top {on_top}, with the keyboard {focused}; {stack}")
        if BACK_WITH_THE_KEYBOARD[kit.ARGS["compositor"]]:
            check(on_top and focused, f"after a click on the calculator the warning is {'' if on_top else 'not '}on top, "
                  f"{'with' if focused else 'without'} the keyboard: {stack}")
        elif not (on_top and focused):
            # Refused: the warning must still be reachable; its OK button not
            # covered, and once the warning is clicked the keyboard reaches it.
            bx, by_, bw, bh = warning.rect
            ok = (bx + bw - OK_FROM_BOTTOM_RIGHT[0], by_ + bh - OK_FROM_BOTTOM_RIGHT[1])
            cx, cy, cw, ch = self.calculator().rect
            covered = cx <= ok[0] < cx + cw and cy <= ok[1] < cy + ch and not on_top
            check(not covered, f"the warning's OK button at {ok} is under the calculator {self.calculator().rect}")
            self.move_to(bx + 20, by_ + 20, expect_read=True)
            self.click_no_gap()
            self.desk.round_trip()
            self.session.wait_for("the warning to have the keyboard once clicked",
                                  lambda: (self.box() or kit.NotYet("gone")).focused or kit.NotYet(self.windows()))
        self.desk.keyboard.tap(key)
        self.session.wait_for(f"{key} to close the warning", lambda: self.box() is None or kit.NotYet(self.windows()))

    def test_minimised_and_back_the_program_keeps_working(self):
        if not hasattr(self.desk, "minimise"):
            self.skipTest(f"{self.desk.name} minimises no window")
        check(self.desk.minimise(self.calc, True) == [True], "the compositor did not minimise the calculator")
        self.desk.round_trip()
        check(self.session.program.poll() is None, "the program ended when its window was minimised")
        check(self.desk.minimise(self.calc, False) == [False], "the compositor did not bring the calculator back")
        def commits():
            return len(re.findall(r"-> wl_surface@\d+\.commit\(", self.session.output()))
        before = commits()
        self.pointer_at = None  # the pointer may have left the window meanwhile
        self.click_control("number7")
        self.session.wait_for("the calculator to draw the key it was clicked on", lambda: commits() > before)

    # the program's end

    def test_off_ends_the_program_with_status_0(self):
        cx, cy = self.keymap["off"].centre
        x, y = self.where()
        self.move_to(x + cx, y + cy, expect_read=True)
        self.click_no_gap()
        status = wait_for_exit(self.session, "OFF was clicked")
        check(status == 0, f"OFF ended the program with status {status}")

    def test_the_program_ends_with_status_0_when_the_compositor_closes_its_window(self):
        self.desk.close_window(self.calc)
        status = wait_for_exit(self.session, "the compositor closed its window")
        check(status == 0, f"the program ended with status {status} when the compositor closed its window")


if __name__ == "__main__":
    kit.main("program", "keymap", "compositor", "entry")
