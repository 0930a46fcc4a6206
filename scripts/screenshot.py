#!/usr/bin/python3
"""Screenshot of the real calculator window under a private Xvfb.

usage: scripts/screenshot.py [OUT.png] [CONTROL ...]
CONTROLs (object names such as number1 operator1 operator4, as printed by
calcolatrice-keymap) are clicked first. Builds what it needs in build/
(or $CALC_BUILD_DIR); QT_SCALE_FACTOR, if set, scales the window.
"""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "desktop"))
import kit  # noqa: E402


def main(argv):
    out = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(root, "docs", "calcolatrice.png"))
    build = os.environ.get("CALC_BUILD_DIR", os.path.join(root, "build"))
    subprocess.run(["cmake", "--build", build, "--target", "calcolatrice", "calcolatrice-keymap"], check=True,
                   stdout=subprocess.DEVNULL)
    with kit.Session("screenshot") as session:
        session.start_xvfb((1920, 1200))  # room for the window at a ratio of 3
        if "QT_SCALE_FACTOR" in os.environ:
            session.env["QT_SCALE_FACTOR"] = os.environ["QT_SCALE_FACTOR"]
        calc = kit.RunningCalculator(session, kit.Keymap(os.path.join(build, "tools", "calcolatrice-keymap")),
                                     os.path.join(build, "app", "calcolatrice"))
        session.wait_for("the window icon", lambda: session.x11.property(calc.window, "_NET_WM_ICON") != [])
        calc.click(*argv[2:])
        calc.settle()
        subprocess.run(["import", "-window", str(calc.window), out], env=session.env, check=True)
        print("wrote", out)


if __name__ == "__main__":
    main(sys.argv)
