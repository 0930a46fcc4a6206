#!/usr/bin/python3
"""The division-by-zero warning of the real calculator, through AT-SPI.

    /usr/bin/python3 warning_test.py path/to/calcolatrice

On a virtual X server (Xvfb) and a private D-Bus session bus of its own,
presses sei, diviso, zero, uguale through their Press actions and checks that

- a warning comes up: an alert named "Calcolatrice" that says "Impossibile
  dividere per zero", with an icon that is drawn as the warning sign (a
  yellow triangle: read from the screen where AT-SPI places the icon) and
  one push button, OK;
- while it is up the display still reads the divisor keyed, '0,': the
  warning is on the screen before the display is rewritten;
- while it is up, keys pressed through their actions (cancella tutto, due)
  change nothing;
- once OK is pressed and the warning is gone the display reads '6,', the
  first number kept, and keys work again.
"""

import os
import subprocess
import sys

from atspi_session import Session, check, fresh_name, run

MESSAGE = "Impossibile dividere per zero"
TITLE = "Calcolatrice"
KEYS_WHILE_WARNING = ["cancella tutto", "due"]


def screen(session):
    """The whole X screen: its width and RGB bytes."""
    width, height = session.screen_size
    pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                            env=session.env, capture_output=True, check=True).stdout
    check(len(pixels) == width * height * 3, f"the screen read {len(pixels)} bytes, not {width}x{height} RGB")
    return width, pixels


def crop(shot, extents):
    """The pixels of a rectangle of the screen, as (r, g, b) tuples."""
    width, pixels = shot
    found = []
    for y in range(extents.y, extents.y + extents.height):
        row = pixels[(y * width + extents.x) * 3:(y * width + extents.x + extents.width) * 3]
        found.extend(tuple(row[i:i + 3]) for i in range(0, len(row), 3))
    return found


def yellow(rgb):
    r, g, b = rgb
    return r >= 200 and g >= 170 and b <= 100


def the_warning(session, app):
    """The one other window once it is shown, else None."""
    others = session.other_windows(app)
    check(len(others) <= 1, f"{len(others)} windows besides the calculator: {[o.name for o in others]}")
    if others and session.has_state(others[0], "SHOWING"):
        return others[0]
    return None


def warning_gone(session, app):
    """Whether the warning is gone from the program's windows; it must no
    longer be shown once its OK has been pressed."""
    others = session.other_windows(app)
    check(not any(session.has_state(o, "SHOWING") for o in others), "the warning is still shown after OK")
    return others == []


def check_warning_box(session, box, before):
    pyatspi = session.pyatspi
    check(box.getRole() == pyatspi.ROLE_ALERT, f"the warning is a {box.getRoleName()!r}, not an alert")
    check(box.name == TITLE, f"the warning is titled {box.name!r}, not {TITLE!r}")

    def below(role):
        return pyatspi.utils.findAllDescendants(box, lambda a: a.getRole() == role)

    icons = below(pyatspi.ROLE_IMAGE)
    check(len(icons) == 1, f"the warning has {len(icons)} images, not one icon")
    texts = [label.name for label in below(pyatspi.ROLE_LABEL)]
    check(texts == [MESSAGE], f"the warning says {texts}, not [{MESSAGE!r}]")
    buttons = [button.name for button in below(pyatspi.ROLE_PUSH_BUTTON)]
    check(buttons == ["OK"], f"the warning's buttons are {buttons}, not the one 'OK'")
    icon = icons[0]
    check(session.has_state(icon, "SHOWING"), "the warning's icon is not shown")

    # Read once the box has drawn itself there: the place of the icon then
    # differs from what it showed before the warning, and is not all one colour.
    extents = icon.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(extents.width >= 16 and extents.height >= 16, f"the icon measures {extents.width}x{extents.height}")
    earlier = crop(before, extents)

    def drawn():
        now = crop(screen(session), extents)
        return now if now != earlier and len(set(now)) > 1 else None

    pixels = session.wait_for("the warning's icon to be drawn", drawn)
    share = sum(map(yellow, pixels)) / len(pixels)
    check(share >= 0.2, f"the icon is not the warning sign: {share:.0%} of it is yellow")
    return below(pyatspi.ROLE_PUSH_BUTTON)[0]


def work_the_calculator(program_path):
    with Session("warning") as session:
        session.start_xvfb()
        session.start_dbus()
        session.start_program(program_path, "xcb")
        app = session.application()
        keys = session.keys(app)
        display = session.display(app)

        session.press_reading(keys, display, (("sei", "6,"), ("diviso", "6,"), ("zero", "0,")))
        check(session.other_windows(app) == [], "a window besides the calculator before the warning")
        before = screen(session)

        # The key's click runs the warning in an event loop of its own, and
        # the press is over once that runs: the box is up by then.
        session.press(keys["uguale"])
        box = the_warning(session, app)
        check(box is not None, "no warning is shown after 'uguale'")
        ok = check_warning_box(session, box, before)
        # The warning is drawn on the screen, and the display not yet rewritten.
        check(fresh_name(display) == "0,",
              f"the display reads {display.name!r} while the warning is up, not still '0,'")

        for key in KEYS_WHILE_WARNING:
            session.press(keys[key])
            check(fresh_name(display) == "0,",
                  f"the display reads {display.name!r} after {key!r} while the warning is up, not still '0,'")
            check(the_warning(session, app) is not None, f"the warning went away on {key!r}")

        # OK's click hides the box; gone means gone from the program's
        # windows: the box no longer exists, and the key that showed it has
        # finished.
        session.press(ok)
        session.wait_for("the warning to close", lambda: warning_gone(session, app))
        check(fresh_name(display) == "6,", f"the display reads {display.name!r} after the warning, not '6,'")
        session.press(keys["due"])
        check(fresh_name(display) == "2,", f"the display reads {display.name!r} after 'due', not '2,'")

        session.end_with_off(keys)
        print("warning: 6 / 0 = shows the warning before the display changes, keys wait, OK keeps 6")


if __name__ == "__main__":
    sys.exit(run("warning_test", lambda program: work_the_calculator(os.path.abspath(program)), __doc__, 1))
