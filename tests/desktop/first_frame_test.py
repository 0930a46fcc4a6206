#!/usr/bin/python3
"""The calculator's first frame is the picture it settles on, at scales 1 and
1.5. The window opens on pictures the build drew (the face, the OFF key and
the display showing "0,"), and once that first frame is on the screen the
display measures and draws its text with the fonts and repaints: had the
build's picture of the display come out otherwise than the fonts draw it
(another face, another size, no text at all), the window would change after
its first frame. The start-up benchmark follows a few starts on a private
Xvfb through the X server and checks that the first frame drawn is the
settled picture (--check-first-frame); the pictures of a start where it is
not are left in OUT_DIR.

And at scales 1, 1.5 and 2 the window settled on the build's pictures is,
pixel for pixel, the window the program draws without them
(CALC_START_WITHOUT=stored-pictures): what a picture is read as, its size
and its pixel ratio, cannot change what the user sees. The windows of a
scale where they differ are left in OUT_DIR (xwd).

usage: first_frame_test.py CALCOLATRICE STARTUP_BENCH OUT_DIR [unittest options]
"""
import os
import shutil
import subprocess
import unittest

import kit
from kit import check

RUNS = 3


class FirstFrame(unittest.TestCase):
    def check_at_scale(self, scale):
        folder = os.path.join(kit.ARGS["out"], "scale-" + scale)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # Only the Xvfb, on a screen large enough for the window at 1.5: the
        # benchmark starts the program (and reads back only a window wholly on it).
        with kit.Session("first-frame") as session:
            session.start_xvfb((1280, 1024))
            # A settle time well past the display's repaint with its fonts,
            # which follows the first frame by some tens of milliseconds.
            run = subprocess.run([kit.ARGS["bench"], "--runs", str(RUNS), "--idle", "0", "--settle", "1000",
                                  "--check-first-frame", folder, "calcolatrice=" + kit.ARGS["program"]],
                                 env=dict(session.env, QT_SCALE_FACTOR=scale), capture_output=True, text=True,
                                 timeout=120)
        print(run.stdout + run.stderr, end="")
        check(run.returncode == 0, f"at scale {scale} the first frame is not the settled picture "
              f"(pictures in {folder}):\n{run.stdout}{run.stderr}")

    def test_at_scale_1(self):
        self.check_at_scale("1")

    def test_at_scale_1_5(self):
        self.check_at_scale("1.5")


class BuildsPictures(unittest.TestCase):
    def settled_window(self, scale, left_out, dump):
        """The window started with the parts left out, once it has started
        fully (the fonts and the icon after the first frame) and settled;
        its pixels dumped to a file (xwd)."""
        with kit.Session("pictures") as session:
            session.start_xvfb((1280, 1024))
            calc = kit.RunningCalculator(session, None, kit.ARGS["program"],
                                         extra_env={"QT_SCALE_FACTOR": scale, "CALC_START_WITHOUT": left_out})
            session.wait_for("the window icon", lambda: session.x11.property(calc.window, "_NET_WM_ICON") != [])
            calc.settle()
            subprocess.run(["xwd", "-id", str(calc.window), "-silent", "-out", dump], env=session.env, check=True)
        with open(dump, "rb") as pixels:
            return pixels.read()

    def test_the_window_is_the_same_without_them(self):
        for scale in ("1", "1.5", "2"):
            with self.subTest(scale=scale):
                folder = os.path.join(kit.ARGS["out"], "pictures-" + scale)
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
                drawn = {left_out: self.settled_window(scale, left_out, os.path.join(folder, f"{name}.xwd"))
                         for left_out, name in (("", "with"), ("stored-pictures", "without"))}
                check(drawn[""] == drawn["stored-pictures"],
                      f"at scale {scale} the window on the build's pictures is not the one drawn without them "
                      f"(both in {folder})")
                shutil.rmtree(folder)


if __name__ == "__main__":
    kit.main("program", "bench", "out")
