"""The real program under a real window manager (openbox on Xvfb), as users
run it:

- the window asks to be left out of taskbars and pagers, is still frameless
  and opens at its own place;
- the first drag after start moves it with the pointer, the grab point
  staying under it;
- the division-by-zero warning opens centred over the calculator, never
  moved or moved; Enter, or a click on OK, dismisses it and leaves '6,';
- a key held down looks pushed in and comes back on release; a press
  dragged off its key runs nothing.

Every wait is bounded, so a fault fails in seconds rather than hanging.

usage: window_manager_test.py CALCOLATRICE KEYMAP_TOOL
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from xsession import XSession  # noqa: E402

HOME = (169, 77)          # where the calculator opens: 2535, 1155 twips
BARE_FACE = (113, 313)    # bare body under the keys, in the window
DRAG = (200, 100)
# The OK button of the warning, from the box's bottom-right corner.
OK_FROM_BOTTOM_RIGHT = (52, 43)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(0.05)


def xdotool(session, *args):
    subprocess.run(["xdotool", *map(str, args)], env=session.env, check=True)


def atoms(session, window, name):
    out = session.xprop("-id", window, name)
    return out.split("=", 1)[1].replace(" ", "").strip().split(",") if "=" in out else []


def frame_centre(session, window):
    """The centre of the window with the frame its window manager put round it."""
    x, y, width, height = session.geometry(window)
    left, right, top, bottom = (int(v) for v in atoms(session, window, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0))
    return (x - left + (width + left + right) / 2, y - top + (height + top + bottom) / 2)


def settled_geometry(session):
    """The calculator's geometry once it has stopped moving."""
    seen = []

    def still():
        seen.append(session.geometry())
        return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3] and seen[-1]

    return wait_until("the window to stop moving", still)


def open_warning(session):
    session.click("number6", "operator0", "number0", "operator4")
    return wait_until("the warning", lambda: next((w for w in session.windows() if w != session.window), None))


def check_warning_centred(session, box, where):
    cx, cy = frame_centre(session, session.window)
    bx, by = frame_centre(session, box)
    check(abs(bx - cx) <= 2 and abs(by - cy) <= 2,
          f"the warning over a calculator {where} is centred at {bx:.0f},{by:.0f}, the calculator at {cx:.0f},{cy:.0f}")
    check(session.geometry(box)[1] > 0, "the warning lies above the screen")


def check_warning_gone_leaving_six(session, box):
    wait_until("the warning to close", lambda: box not in session.windows())
    shown = session.wait_stable()
    session.click("cancel", "number6")  # '6,' keyed afresh looks the same
    six = session.wait_stable()
    check(shown == six, "after the warning the display does not show '6,'")


def drag(session, start, by, steps=20):
    """Rests the pointer on a point of the screen, then drags it by `by`."""
    x, y = start
    xdotool(session, "mousemove", x, y)
    time.sleep(0.5)  # the pointer rests on the face a moment first, as a hand does
    xdotool(session, "mousedown", 1)
    for i in range(1, steps + 1):
        xdotool(session, "mousemove", x + by[0] * i // steps, y + by[1] * i // steps)
    xdotool(session, "mouseup", 1)


def under_openbox(app, keymap):
    """The calculator started afresh under openbox, on a screen of its own."""
    session = XSession(app, keymap, screen="1024x768x24", window_manager=True)
    try:
        session.start()
    except BaseException:
        session.close()
        raise
    return session


def hints_and_warning_over_unmoved(app, keymap):
    with under_openbox(app, keymap) as session:
        session.wait_stable()
        state = atoms(session, session.window, "_NET_WM_STATE")
        for wanted in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
            check(wanted in state, f"_NET_WM_STATE is {state}, without {wanted}")
        check(atoms(session, session.window, "_NET_FRAME_EXTENTS") in ([], ["0", "0", "0", "0"]),
              "the window manager framed the calculator")
        check(settled_geometry(session)[:2] == HOME, f"the calculator opened at {session.geometry()[:2]}")

        box = open_warning(session)
        check_warning_centred(session, box, "never moved")
        xdotool(session, "windowactivate", "--sync", box)
        xdotool(session, "key", "Return")
        check_warning_gone_leaving_six(session, box)
        check("_NET_WM_STATE_SKIP_TASKBAR" in atoms(session, session.window, "_NET_WM_STATE"),
              "the calculator came back into the taskbar")


def first_drag_and_warning_over_moved(app, keymap):
    with under_openbox(app, keymap) as session:
        session.wait_stable()
        x, y, _, _ = settled_geometry(session)
        drag(session, (x + BARE_FACE[0], y + BARE_FACE[1]), DRAG)
        nx, ny, _, _ = settled_geometry(session)
        check(abs(nx - (x + DRAG[0])) <= 2 and abs(ny - (y + DRAG[1])) <= 2,
              f"dragged by {DRAG} from {x},{y}, the calculator landed at {nx},{ny}")

        box = open_warning(session)
        check_warning_centred(session, box, "moved")
        bx, by, width, height = session.geometry(box)
        xdotool(session, "mousemove", bx + width - OK_FROM_BOTTOM_RIGHT[0], by + height - OK_FROM_BOTTOM_RIGHT[1],
                "click", 1)
        check_warning_gone_leaving_six(session, box)


def pressed_keys(app, keymap):
    with under_openbox(app, keymap) as session:
        first = session.wait_stable()
        # MC changes nothing to be seen: only the key itself may differ.
        xdotool(session, "mousemove", "--window", session.window, *session.centres["memoryclear"])
        xdotool(session, "mousedown", 1)
        session.wait_stable(differs_from=first)
        xdotool(session, "mouseup", 1)
        session.wait_for(lambda picture: picture == first)

        # Held on 7, then taken off the key before the release: nothing runs.
        xdotool(session, "mousemove", "--window", session.window, *session.centres["number7"])
        xdotool(session, "mousedown", 1)
        session.wait_stable(differs_from=first)
        xdotool(session, "mousemove", "--window", session.window, *BARE_FACE)
        session.wait_for(lambda picture: picture == first)
        xdotool(session, "mouseup", 1)
        check(session.wait_stable() == first, "a press released off its key changed the calculator")


def main(app, keymap):
    checks = [hints_and_warning_over_unmoved, first_drag_and_warning_over_moved, pressed_keys]
    failed = 0
    for run in checks:
        try:
            run(app, keymap)
            print(f"PASS {run.__name__}")
        except (Failure, TimeoutError, RuntimeError, subprocess.SubprocessError) as failure:
            failed += 1
            print(f"FAIL {run.__name__}: {failure}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
