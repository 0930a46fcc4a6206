#!/usr/bin/python3
"""The real program on an X server with no window manager, worked with real
pointer events at the places the key map gives.

usage: real_window_test.py CALCOLATRICE KEYMAP_TOOL [unittest options]
"""
import os
import signal
import unittest

import kit
from kit import check

BARE_FACE = (113, 313)  # bare body under the keys, in the window


class BareXServer(unittest.TestCase):
    def setUp(self):
        self.session = kit.Session("bare-x")
        self.addCleanup(self.session.close)
        self.session.start_xvfb()
        self.calculator = kit.RunningCalculator(self.session, kit.Keymap(kit.ARGS["keymap"]), kit.ARGS["program"])
        self.x11 = self.session.x11

    def face_point(self):
        x, y, _, _ = self.x11.geometry(self.calculator.window)
        return x + BARE_FACE[0], y + BARE_FACE[1]

    def test_clicked_keys_calculate(self):
        calc = self.calculator
        first = calc.wait_stable()
        calc.click("number1", "number2", "operator1", "number3", "operator4")
        fifteen = calc.wait_stable(differs_from=first)
        calc.click("cancel", "number7", "operator1", "number8", "operator4")
        calc.wait_for_picture("7 + 8 = to look as 12 + 3 = did", lambda picture: picture == fifteen)
        calc.click("cancel")
        calc.wait_for_picture("C to bring back the first picture", lambda picture: picture == first)

    def test_a_drag_of_the_face_carries_the_window(self):
        x, y, _, _ = self.x11.geometry(self.calculator.window)
        grip = self.face_point()
        steps = [a for i in range(1, 11) for a in ("mousemove", grip[0] + 6 * i, grip[1] + 3 * i)]
        self.x11.xdotool("mousemove", *grip, "mousedown", 1, *steps, "mouseup", 1)
        self.calculator.settle()
        moved = self.x11.geometry(self.calculator.window)[:2]
        check(moved == (x + 60, y + 30), f"dragged by 60,30 from {x},{y}, the window is at {moved}")

    def test_a_click_on_the_face_leaves_the_window_where_it_was(self):
        home = self.x11.geometry(self.calculator.window)[:2]
        grip = self.face_point()
        self.x11.xdotool("mousemove", *grip, "mousedown", 1, "mouseup", 1, "mousemove", grip[0] + 80, grip[1] + 40)
        self.calculator.settle()
        now = self.x11.geometry(self.calculator.window)[:2]
        check(now == home, f"a click on the face moved the window from {home} to {now}")

    def test_off_ends_the_program_with_status_0(self):
        self.calculator.wait_stable()
        self.calculator.click("off")
        status = self.session.wait_for_exit("OFF was clicked")
        check(status == 0, f"OFF ended the program with status {status}")

    def test_the_program_ends_when_its_window_is_destroyed(self):
        self.calculator.wait_stable()
        self.x11.window(self.calculator.window).destroy()
        self.x11.display.sync()
        status = self.session.wait_for_exit("its window was destroyed", deadline=10)
        check(status == 0, f"the program ended with status {status} when its window was destroyed")

    def test_a_program_stopped_across_a_drag_lands_where_the_pointer_took_it(self):
        x, y, _, _ = self.x11.geometry(self.calculator.window)
        grip = self.face_point()
        pid = self.session.program.pid
        self.x11.xdotool("mousemove", *grip)
        os.kill(pid, signal.SIGSTOP)
        try:
            self.x11.xdotool("mousedown", 1, *[a for i in (1, 2, 3) for a in ("mousemove", grip[0] + 7 * i, grip[1] + 4 * i)])
        finally:
            os.kill(pid, signal.SIGCONT)
        self.x11.xdotool("mousemove", grip[0] + 50, grip[1] + 25, "mouseup", 1)
        self.calculator.settle()
        moved = self.x11.geometry(self.calculator.window)[:2]
        check(moved == (x + 50, y + 25), f"dragged by 50,25 from {x},{y}, the window is at {moved}")


if __name__ == "__main__":
    kit.main("program", "keymap")
