#!/usr/bin/python3
"""The real program under a real window manager on Xvfb, as users run it,
with pointer input as fast as users give it:

- the window asks to be left out of taskbars and pagers, is not framed and
  opens at its own place;
- a click on the bare face, however quick and however busy the program,
  leaves the window where it was and not following the pointer;
- a drag keeps the point pressed under the pointer: moving straight after
  the press, in a flick, and with the program stopped across the press;
- the division-by-zero warning opens centred, frame and all, over the
  calculator, unmoved, moved and near the screen's edge, wholly on the
  screen; a click on the calculator brings it back on top with the
  keyboard; Enter or a click on OK dismisses it and leaves the first number;
- a key held down looks pushed in; a press dragged off its key runs nothing;
- the program ends with status 0 when its window is destroyed from outside.

usage: window_manager_test.py CALCOLATRICE KEYMAP_TOOL openbox|icewm [unittest options]
"""
import os
import signal
import unittest

import kit
from kit import check

SCREEN = (1024, 768)
HOME = (169, 77)          # where the calculator opens: 2535, 1155 twips
BARE_FACE = (113, 313)    # bare body under the keys, in the window
BESIDE_OFF = (30, 100)    # bare face left of the memory keys' row, above it
OK_FROM_BOTTOM_RIGHT = (52, 24)  # the middle of the warning's OK button, from its bottom-right corner


class UnderWindowManager(unittest.TestCase):
    def setUp(self):
        self.session = kit.Session("wm")
        self.addCleanup(self.session.close)
        self.x11 = self.session.start_xvfb(SCREEN)
        self.session.start_window_manager(kit.ARGS["manager"])
        self.keymap = kit.Keymap(kit.ARGS["keymap"])
        self.calc = kit.RunningCalculator(self.session, self.keymap, kit.ARGS["program"])
        self.first = self.calc.wait_stable()
        self.calc.settle()

    # helpers

    def where(self):
        return self.x11.geometry(self.calc.window)[:2]

    def on_face(self, point=BARE_FACE):
        x, y = self.where()
        return x + point[0], y + point[1]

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

    def check_landed(self, start, by, how):
        self.calc.settle()
        now = self.where()
        expected = (start[0] + by[0], start[1] + by[1])
        check(abs(now[0] - expected[0]) <= 1 and abs(now[1] - expected[1]) <= 1,
              f"{how}: dragged by {by} from {start}, the calculator landed at {now}, not {expected}")
        check(not self.x11.pointer_grabbed(), f"{how}: the pointer is still held after the drag")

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
        shown = self.calc.wait_stable()
        self.calc.click("cancel", "number6")  # '6,' keyed afresh looks the same
        six = self.calc.wait_stable()
        check(shown == six, "after the warning the display does not show '6,'")

    def drag(self, start, by, steps, pause=None):
        """A drag from start by `by` in the steps given, with `pause`
        seconds between steps (none: moves as fast as they come)."""
        moves = []
        for i in range(1, steps + 1):
            if pause:
                moves += ["sleep", pause]
            moves += ["mousemove", start[0] + by[0] * i // steps, start[1] + by[1] * i // steps]
        self.x11.xdotool("mousemove", *start, "mousedown", 1, *moves, "mouseup", 1)

    # the window

    def test_kept_out_of_taskbars_unframed_at_home(self):
        state = self.x11.atom_names(self.calc.window, "_NET_WM_STATE")
        for wanted in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            check(wanted in state, f"_NET_WM_STATE is {state}, without {wanted}")
        extents = self.x11.property(self.calc.window, "_NET_FRAME_EXTENTS")
        check(extents in ([], [0, 0, 0, 0]), f"the window manager framed the calculator: {extents}")
        check(self.where() == HOME, f"the calculator opened at {self.where()}, not {HOME}")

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
        self.drag(self.on_face(), (150, -60), steps=6, pause=0.001)
        self.check_landed(start, (150, -60), "a flick in 1 ms steps")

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

    def test_the_program_ends_when_its_window_is_destroyed(self):
        self.x11.xdotool("windowclose", self.calc.window)
        status = self.session.wait_for_exit("its window was destroyed", deadline=10)
        check(status == 0, f"the program ended with status {status} when its window was destroyed")

    # the warning

    def test_the_warning_is_centred_over_the_unmoved_calculator(self):
        box = self.open_warning()
        self.check_warning_centred(box, "never moved")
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
        self.x11.xdotool("mousemove", bx + bw - OK_FROM_BOTTOM_RIGHT[0], by + bh - OK_FROM_BOTTOM_RIGHT[1], "click", 1)
        self.session.wait_for("the warning to close", lambda: box not in self.calc.other_windows())
        self.check_six_kept()

    def test_the_warning_stays_on_the_screen_over_a_calculator_at_its_edge(self):
        start = self.where()
        by = (SCREEN[0] - 240 - start[0], 0)  # the right edge a few pixels in
        self.drag(self.on_face(), by, steps=20)
        self.check_landed(start, by, "the drag to the screen's edge")
        box = self.open_warning()
        self.check_warning_centred(box, "at the screen's right edge")
        self.dismiss_with_return_and_check_six(box)

    def test_a_click_on_the_calculator_brings_the_warning_back(self):
        box = self.open_warning()
        bx, by, bw, bh = self.x11.frame(box)
        cx, cy, cw, ch = self.x11.frame(self.calc.window)
        # A point of the calculator's face the box does not cover.
        spot = next((cx + x, cy + y) for x, y in ((30, 100), (30, 310), (200, 310), (200, 100))
                    if not (bx <= cx + x < bx + bw and by <= cy + y < by + bh))
        self.x11.xdotool("mousemove", *spot, "click", 1)
        self.calc.settle()
        stacking = self.x11.stacking()
        check(stacking and stacking[-1] == box, f"after a click on the calculator the top window is "
              f"{stacking[-1] if stacking else None}, not the warning {box}")
        self.session.wait_for("the warning to have the keyboard", lambda: self.x11.active_window() == box
                              or kit.NotYet(f"active window {self.x11.active_window()}"))
        self.dismiss_with_return_and_check_six(box)

    # keys

    def test_a_held_key_looks_pushed_in_and_a_press_taken_off_runs_nothing(self):
        first = self.first
        self.x11.xdotool("mousemove", *self.calc.point("memoryclear"), "mousedown", 1)
        self.calc.wait_stable(differs_from=first)
        self.x11.xdotool("mouseup", 1)
        self.calc.wait_for_picture("MC to come back up", lambda picture: picture == first)

        self.x11.xdotool("mousemove", *self.calc.point("number7"), "mousedown", 1)
        self.calc.wait_stable(differs_from=first)
        self.x11.xdotool("mousemove", *self.on_face())
        self.calc.wait_for_picture("7 to come back up as the pointer leaves", lambda picture: picture == first)
        self.x11.xdotool("mouseup", 1)
        self.calc.settle()
        check(self.calc.wait_stable() == first, "a press released off its key changed the calculator")


if __name__ == "__main__":
    kit.main("program", "keymap", "manager")
