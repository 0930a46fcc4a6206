#!/usr/bin/python3
"""The real program on an X server with no window manager, worked with real
pointer events at the places the key map gives: the scenarios of
window_manager_test.py's OnX11 (clicks and drags of the face, what is left
on the screen, the warning, the ends from outside), with the program alone
deciding where its windows go; and clicked keys that calculate, and the end
of the X server.

usage: real_window_test.py CALCOLATRICE KEYMAP_TOOL [unittest options]
"""
import os
import unittest

import kit
from kit import check
from window_manager_test import OnX11, cut_connection_env


class BareXServer(OnX11, unittest.TestCase):
    def test_clicked_keys_calculate(self):
        calc = self.calc
        calc.click("number1", "number2", "operator1", "number3", "operator4")
        fifteen = self.settled_picture()
        check(fifteen != self.first, "12 + 3 = left the display as it was")
        calc.click("cancel", "number7", "operator1", "number8", "operator4")
        check(self.settled_picture() == fifteen, "7 + 8 = does not look as 12 + 3 = did")
        calc.click("cancel")
        check(self.settled_picture() == self.first, "C did not bring back the first picture")

    def test_no_thread_is_left_idle_at_a_ratio_of_3(self):
        # Given its icon as an SVG, Qt draws it for the window system at its
        # sizes times the pixel ratio, and converts the largest, 384 pixels
        # at 3, on its thread pool, whose threads then wait 30 s for work.
        self.session.stop_program()
        self.start_program({"QT_SCALE_FACTOR": "3"})
        self.wait_until_started_fully()
        pid = self.session.program.pid
        names = []
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        check("Thread (pooled)" not in names, f"at a ratio of 3 the started program has the threads {names}")

    def test_the_program_ends_with_status_1_when_the_x_server_ends(self):
        # As with xkill: Qt says "The X11 connection broke" and ends it.
        self.session.stop_program()
        self.start_program(cut_connection_env(self.session))
        self.wait_until_started_fully()
        self.x11.close()
        self.session.x11 = None
        dict(self.session.started)["Xvfb"].terminate()
        status = self.session.wait_for_exit("the X server ended", deadline=10)
        check(status == 1, f"the program ended with status {status} when the X server ended; it wrote: "
              f"{self.session.output()[-500:] or 'nothing'}")


if __name__ == "__main__":
    kit.main("program", "keymap")
