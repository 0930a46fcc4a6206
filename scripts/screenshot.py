#!/usr/bin/python3
"""Screenshot of the real calculator window under a private Xvfb.

usage: scripts/screenshot.py [OUT.png] [CONTROL ...]
CONTROLs (object names such as number1 operator1 operator4, as printed by
calcolatrice-keymap) are clicked first. Builds what it needs in build/
(or $CALC_BUILD_DIR).
"""
import os
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "scripts"))
from xsession import XSession  # noqa: E402


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(root, "docs", "calcolatrice.png")
    build = os.environ.get("CALC_BUILD_DIR", os.path.join(root, "build"))
    subprocess.run(["cmake", "--build", build, "--target", "calcolatrice", "calcolatrice-keymap"], check=True,
                   stdout=subprocess.DEVNULL)
    session = XSession(os.path.join(build, "app", "calcolatrice"), os.path.join(build, "tools", "calcolatrice-keymap"))
    try:
        session.start()
        picture = session.wait_stable()
        if len(argv) > 2:
            session.click(*argv[2:])
            session.wait_stable(differs_from=picture)
        session.screenshot(out)
        print("wrote", out)
    finally:
        session.close()


if __name__ == "__main__":
    main(sys.argv)
