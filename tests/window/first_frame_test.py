"""The calculator's first frame is the picture it settles on, at scales 1 and
1.5. The window opens on pictures the build drew (the face, the OFF key and
the display showing "0,"), and once that first frame is on the screen the
display measures and draws its text with the fonts and repaints: had the
build's picture of the display come out otherwise than the fonts draw it
(another face, another size, no text at all), the window would change after
its first frame. The start-up benchmark follows a few starts under a
private Xvfb through the X server and checks that the first frame drawn is
the settled picture (--check-first-frame); the pictures of a start where it
is not are left in OUT_DIR.

usage: first_frame_test.py CALCOLATRICE KEYMAP_TOOL STARTUP_BENCH OUT_DIR
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from xsession import XSession  # noqa: E402

SCALES = ("1", "1.5")
RUNS = 3


def main(app, keymap, bench, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    failed = 0
    # Only its Xvfb, on a screen large enough for the window at 1.5: the
    # benchmark starts the program (and reads back only a window wholly on it).
    session = XSession(app, keymap, screen="1280x1024x24")
    try:
        for scale in SCALES:
            folder = os.path.join(out_dir, "scale-" + scale)
            os.makedirs(folder)
            env = dict(session.env, QT_SCALE_FACTOR=scale)
            # A settle time well past the display's repaint with its fonts,
            # which follows the first frame by some tens of milliseconds.
            run = subprocess.run([bench, "--runs", str(RUNS), "--idle", "0", "--settle", "1000",
                                  "--check-first-frame", folder, "calcolatrice=" + app],
                                 env=env, capture_output=True, text=True, timeout=120)
            print(f"scale {scale}:\n{run.stdout}{run.stderr}", end="")
            if run.returncode != 0:
                failed += 1
    finally:
        session.close()
    print(f"{len(SCALES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
