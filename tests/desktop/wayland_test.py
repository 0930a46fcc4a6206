#!/usr/bin/python3
"""The real calculator on a Wayland compositor: weston's headless
compositor with its desktop shell, a private session bus, no X server at
all, and the program on Qt's Wayland platform.

usage: wayland_test.py CALCOLATRICE KEYMAP_TOOL DESKTOP_ENTRY [unittest options]
"""
import os
import re
import unittest

import kit
from kit import check

TWELVE_PLUS_THREE = [("uno", "1,"), ("due", "12,"), ("più", "12,"), ("tre", "3,"), ("uguale", "15")]


def setUpModule():
    global session, a11y
    session, a11y = kit.accessible_session("wayland", kit.ARGS["keymap"], "weston")


def tearDownModule():
    session.close()


def process_environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        entries = f.read().split(b"\0")
    return dict(entry.decode(errors="replace").split("=", 1) for entry in entries if b"=" in entry)


def loaded_libraries(pid):
    with open(f"/proc/{pid}/maps") as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


class OnWeston(unittest.TestCase):
    def tearDown(self):
        session.stop_program()

    def check_silent(self, when):
        said = session.output()
        check(said == "", f"the program wrote this {when}:\n{said}")

    def test_works_as_a_wayland_client_saying_nothing(self):
        program = session.start_program(kit.ARGS["program"], "wayland", accessible=True)
        app = a11y.application()
        pyatspi = a11y.pyatspi

        environment = process_environment(program.pid)
        check("DISPLAY" not in environment, f"the program has DISPLAY={environment.get('DISPLAY')}")
        check(environment.get("WAYLAND_DISPLAY") == session.env["WAYLAND_DISPLAY"],
              f"the program has WAYLAND_DISPLAY={environment.get('WAYLAND_DISPLAY')}")
        check(any(name.startswith("libQt6WaylandClient.so") for name in loaded_libraries(program.pid)),
              "the program has not loaded Qt's Wayland client library")

        keys = a11y.keys(app)
        display = a11y.display(app)
        app.clearCache()
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        check([w.name for w in windows] == ["Calcolatrice"],
              f"the program's windows are {[w.name for w in windows]}, not the one 'Calcolatrice'")
        session.wait_for("the window to be shown", lambda: a11y.has_state(windows[0], "SHOWING"))
        check(a11y.read(display) == "0,", f"the display reads {display.name!r} at start, not '0,'")
        a11y.press_reading(keys, display, TWELVE_PLUS_THREE)
        self.check_silent("on Wayland")
        a11y.press_reading(keys, display, kit.MEMORY_4567)
        check(a11y.holders_of(app, "4567") == [], f"the memory is heard from {a11y.holders_of(app, '4567')}")

        # The warning is a second window, a dialog over the first, shown by
        # the time the press of its key is over.
        for key in ("cancella tutto", "sei", "diviso", "zero", "uguale"):
            a11y.press(keys[key])
        box = a11y.other_windows(app)
        check([b.getRole() for b in box] == [pyatspi.ROLE_ALERT], f"not one alert: {[b.getRoleName() for b in box]}")
        a11y.press(pyatspi.utils.findDescendant(box[0], lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
        session.wait_for("the warning to close", lambda: a11y.other_windows(app) == [])
        check(a11y.read(display) == "6,", f"the display reads {display.name!r} after the warning, not '6,'")
        self.check_silent("on Wayland with its warning")

        a11y.end_with_off(keys)
        self.check_silent("on Wayland")

    def test_tells_the_compositor_the_desktop_entry_it_belongs_to(self):
        # The compositor matches a window to its desktop entry, and so to its
        # name and icon in docks and switchers, by the app id.
        expected = os.path.basename(kit.ARGS["entry"]).removesuffix(".desktop")
        session.start_program(kit.ARGS["program"], "wayland", extra_env={"WAYLAND_DEBUG": "client"})

        def app_id():
            found = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', session.output())
            return found or kit.NotYet("no set_app_id yet")

        said = session.wait_for("the program to give its window an app id", app_id)
        check(said == [expected], f"the window's app id is {said}, not the desktop entry's {expected!r}")


if __name__ == "__main__":
    kit.main("program", "keymap", "entry")
