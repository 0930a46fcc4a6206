#!/usr/bin/python3
"""The division-by-zero warning of the real calculator, through AT-SPI, on
a virtual X server and a private session bus of its own.

usage: warning_test.py CALCOLATRICE KEYMAP_TOOL [unittest options]
"""
import subprocess
import unittest

import kit
from kit import check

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


class DivisionByZero(unittest.TestCase):
    def setUp(self):
        self.session = kit.Session("warning")
        self.addCleanup(self.session.close)
        self.session.start_xvfb()
        self.session.start_dbus()
        self.a11y = kit.Accessibility(self.session, kit.Keymap(kit.ARGS["keymap"]))
        self.session.start_program(kit.ARGS["program"], "xcb", accessible=True)
        self.app = self.a11y.application()
        self.keys = self.a11y.keys(self.app)
        self.display = self.a11y.display(self.app)

    def the_warning(self):
        """The one other window once it is shown, else None."""
        others = self.a11y.other_windows(self.app)
        check(len(others) <= 1, f"{len(others)} windows besides the calculator: {[o.name for o in others]}")
        if others and self.a11y.has_state(others[0], "SHOWING"):
            return others[0]
        return None

    def warning_gone(self):
        others = self.a11y.other_windows(self.app)
        check(not any(self.a11y.has_state(o, "SHOWING") for o in others), "the warning is still shown after OK")
        return others == []

    def check_warning_box(self, box, before):
        pyatspi = self.a11y.pyatspi
        check(box.getRole() == pyatspi.ROLE_ALERT, f"the warning is a {box.getRoleName()!r}, not an alert")
        check(box.name == TITLE, f"the warning is titled {box.name!r}, not {TITLE!r}")

        def below(role):
            return self.a11y.descendants(box, lambda a: a.getRole() == role)

        icons = below(pyatspi.ROLE_IMAGE)
        check(len(icons) == 1, f"the warning has {len(icons)} images, not one icon")
        texts = [label.name for label in below(pyatspi.ROLE_LABEL)]
        check(texts == [MESSAGE], f"the warning says {texts}, not [{MESSAGE!r}]")
        buttons = [button.name for button in below(pyatspi.ROLE_PUSH_BUTTON)]
        check(buttons == ["OK"], f"the warning's buttons are {buttons}, not the one 'OK'")
        icon = icons[0]
        check(self.a11y.has_state(icon, "SHOWING"), "the warning's icon is not shown")

        # Read once the box has drawn itself there: the place of the icon then
        # differs from what it showed before the warning, and is not all one colour.
        extents = icon.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(extents.width >= 16 and extents.height >= 16, f"the icon measures {extents.width}x{extents.height}")
        earlier = crop(before, extents)

        def drawn():
            now = crop(screen(self.session), extents)
            return now if now != earlier and len(set(now)) > 1 else kit.NotYet("the icon's place unchanged")

        pixels = self.session.wait_for("the warning's icon to be drawn", drawn)
        share = sum(map(yellow, pixels)) / len(pixels)
        check(share >= 0.2, f"the icon is not the warning sign: {share:.0%} of it is yellow")
        return below(pyatspi.ROLE_PUSH_BUTTON)[0]

    def test_warns_before_the_display_changes_keys_wait_ok_keeps_six(self):
        a11y = self.a11y
        a11y.press_reading(self.keys, self.display, (("sei", "6,"), ("diviso", "6,"), ("zero", "0,")))
        check(a11y.other_windows(self.app) == [], "a window besides the calculator before the warning")
        before = screen(self.session)

        # The key's click runs the warning in an event loop of its own, and
        # the press is over once that runs: the box is up by then.
        a11y.press(self.keys["uguale"])
        box = self.the_warning()
        check(box is not None, "no warning is shown after 'uguale'")
        ok = self.check_warning_box(box, before)
        check(a11y.read(self.display) == "0,",
              f"the display reads {self.display.name!r} while the warning is up, not still '0,'")

        for key in KEYS_WHILE_WARNING:
            a11y.press(self.keys[key])
            check(a11y.read(self.display) == "0,",
                  f"the display reads {self.display.name!r} after {key!r} while the warning is up, not still '0,'")
            check(self.the_warning() is not None, f"the warning went away on {key!r}")

        # Gone means gone from the program's windows: the box no longer
        # exists, and the key that showed it has finished.
        a11y.press(ok)
        self.session.wait_for("the warning to close", self.warning_gone)
        check(a11y.read(self.display) == "6,", f"the display reads {self.display.name!r} after the warning, not '6,'")
        a11y.press_reading(self.keys, self.display, [("due", "2,")])
        a11y.end_with_off(self.keys)


if __name__ == "__main__":
    kit.main("program", "keymap")
