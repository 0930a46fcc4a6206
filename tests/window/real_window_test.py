"""The real program in a real X server with no window manager: pointer
clicks on 1 2 + 3 = reach it, the display then shows what 7 + 8 = shows, C
brings back the first picture, a drag of the bare face moves the window
with the pointer, and OFF ends the program with exit status 0.

usage: real_window_test.py CALCOLATRICE KEYMAP_TOOL
"""
import os
import subprocess
import sys
import time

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

        # With no window manager to hand the drag to, the window follows the
        # pointer itself, the grab point staying under it.
        x, y, _, _ = session.geometry()
        grip = (x + 113, y + 313)  # bare body under the keys
        moves = [["mousemove", str(grip[0] + 6 * i), str(grip[1] + 3 * i)] for i in range(1, 11)]
        steps = [arg for move in moves for arg in move]
        subprocess.run(["xdotool", "mousemove", *map(str, grip), "mousedown", "1", *steps, "mouseup", "1"],
                       env=session.env, check=True)
        deadline = time.monotonic() + 5
        while (moved := session.geometry()[:2]) != (x + 60, y + 30) and time.monotonic() < deadline:
            time.sleep(0.05)
        if moved != (x + 60, y + 30):
            print(f"dragged by 60,30 from {x},{y}, the window is at {moved}")
            return 1

        session.click("off")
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
