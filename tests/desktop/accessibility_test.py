#!/usr/bin/python3
"""Works the real calculator the way a screen reader does, through AT-SPI,
on a virtual X server and a private session bus of its own (the
accessibility bus is started on it by D-Bus activation).

usage: accessibility_test.py CALCOLATRICE KEYMAP_TOOL DESKTOP_ENTRY [unittest options]
"""
import configparser
import unittest

import kit
from kit import check

# Every key once (some twice), with what the display must read after each.
# Exchange any two keys' work and some step reads differently.
EVERY_KEY = [
    ("sette", "7,"), ("otto", "78,"), ("virgola", "78,"), ("nove", "78,9"), ("per", "78,9"),
    ("quattro", "4,"), ("più", "315,6"), ("cinque", "5,"), ("meno", "320,6"), ("sei", "6,"),
    ("diviso", "314,6"), ("due", "2,"), ("uguale", "157,3"), ("memoria più", "157,3"), ("tre", "3,"),
    ("memoria meno", "3,"), ("richiama memoria", "154"), ("percento", "1,54"), ("cancella tutto", "0,"),
    ("uno", "1,"), ("più", "1,"), ("zero", "0,"), ("cancella numero", "0,"), ("due", "2,"),
    ("uguale", "3"), ("azzera memoria", "3"), ("richiama memoria", "0"),
]


def setUpModule():
    global session, a11y
    session, a11y = kit.accessible_session("a11y", kit.ARGS["keymap"], "xvfb")


def tearDownModule():
    session.close()


class ScreenReader(unittest.TestCase):
    def setUp(self):
        session.start_program(kit.ARGS["program"], "xcb", accessible=True)
        self.addCleanup(session.stop_program)
        self.app = a11y.application()
        self.keys = a11y.keys(self.app)  # every key and OFF, with its Press action
        self.display = a11y.display(self.app)

    def test_keys_and_display_are_named_and_off_ends(self):
        wm_class = session.x11.property(self.window(), "WM_CLASS")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(kit.ARGS["entry"], encoding="utf-8")
        expected = entry["Desktop Entry"]["StartupWMClass"]
        check(wm_class and wm_class[0].split(b"\0")[1].decode() == expected,
              f"the window's class is {wm_class}, the desktop entry's StartupWMClass {expected!r}")
        check(a11y.read(self.display) == "0,", f"the display reads {self.display.name!r} at start, not '0,'")
        a11y.end_with_off(self.keys)

    def test_every_key_does_its_own_work(self):
        pressed = {key for key, _ in EVERY_KEY}
        keys = set(a11y.keymap.spoken_names("key"))
        check(pressed == keys, f"the sequence leaves out {sorted(keys - pressed)} "
              f"and names no key {sorted(pressed - keys)}")
        a11y.press_reading(self.keys, self.display, EVERY_KEY)
        a11y.end_with_off(self.keys)

    def test_no_one_hears_the_memory(self):
        a11y.press_reading(self.keys, self.display, kit.MEMORY_4567)
        holders = a11y.holders_of(self.app, "4567")
        check(holders == [], f"accessible objects give away the memory, 4567: {holders}")
        # The same walk finds the number where it is shown.
        a11y.press_reading(self.keys, self.display, [("richiama memoria", "4567")])
        heard = a11y.holders_of(self.app, "4567")
        check(heard == ["display"], f"after MR the number is heard from {heard}")
        a11y.end_with_off(self.keys)

    def test_a_screen_reader_is_told_of_each_new_number(self):
        """What the display shows is announced as it changes: a screen
        reader that only listens hears every number."""
        from gi.repository import GLib
        announced = []

        def heard(event):
            if event.source is not None and event.source.description == "display":
                announced.append(event.source.name)

        a11y.pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
        self.addCleanup(a11y.pyatspi.Registry.deregisterEventListener, heard,
                        "object:property-change:accessible-name")
        context = GLib.MainContext.default()
        for key, shown in (("quattro", "4,"), ("due", "42,"), ("cancella tutto", "0,")):
            a11y.press(self.keys[key])
            # Asking the display for its name is a round trip with the
            # program, whose answer comes after any announcement it made
            # before; those are then handed out here.
            check(a11y.read(self.display) == shown, f"the display does not read {shown!r} after {key!r}")
            while context.iteration(False):
                pass
            check(shown in announced, f"the display's {shown!r} was not announced; announced: {announced}")
        a11y.end_with_off(self.keys)

    def window(self):
        return session.wait_for("the calculator's window on the X server",
                                lambda: (session.x11.client_windows(session.program.pid) or [None])[0])


if __name__ == "__main__":
    kit.main("program", "keymap", "entry")
