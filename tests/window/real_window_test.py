"""The real program in a real X server: pointer clicks on 1 2 + 3 = reach it,
the display then shows what 7 + 8 = shows, C brings back the first picture,
and OFF ends the program with exit status 0.

usage: real_window_test.py CALCOLATRICE KEYMAP_TOOL
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from xsession import XSession  # noqa: E402


def main(app, keymap):
    session = XSession(app, keymap)
    try:
        session.start()
        first = session.wait_stable()

        session.click("number1", "number2", "operator1", "number3", "operator4")
        fifteen = session.wait_stable(differs_from=first)

        session.click("cancel", "number7", "operator1", "number8", "operator4")
        session.wait_for(lambda picture: picture == fifteen)

        session.click("cancel")
        session.wait_for(lambda picture: picture == first)

        session.click("Image2")
        status = session.app.wait(timeout=10)
        if status != 0:
            print(f"OFF ended the program with status {status}")
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
