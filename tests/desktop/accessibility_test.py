#!/usr/bin/python3
"""Works the real calculator the way a screen reader does.

    /usr/bin/python3 accessibility_test.py path/to/calcolatrice path/to/the.desktop

Starts the program on a virtual X server (Xvfb) of its own, on a private
D-Bus session bus; the accessibility bus (at-spi2-core's at-spi-bus-launcher)
is started by D-Bus activation on that private bus. Through pyatspi it finds
the application "calcolatrice" and checks that

- every key, and the OFF key, is a push button with its Italian name and a
  Press action, and there are no other push buttons;
- the display is a label described as "display" whose name is the number
  shown ('0,' at start);
- pressing uno, due, più, tre, uguale through their Press actions shows '15';
- pressing spegni ends the program with status 0.

On the way it also checks that the window's X11 class is the desktop entry's
StartupWMClass, by which docks and task switchers match the window to the
entry and its icon.

The private world, the waits and the clean-up are atspi_session's.
"""

import configparser
import os
import subprocess
import sys

from atspi_session import KEY_NAMES, TWELVE_PLUS_THREE, Session, check, fresh_name, run



def window_class(pid):
    """The class part of WM_CLASS of the program's visible window, if shown."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True).stdout.split()
    if not found:
        return None
    wm_class = subprocess.run(["xprop", "-id", found[0], "WM_CLASS"],
                              capture_output=True, text=True, check=True).stdout
    names = wm_class.split("=", 1)[-1].replace('"', "").split(",")
    return names[-1].strip() if len(names) == 2 else None


def startup_wm_class(desktop_entry):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop_entry, encoding="utf-8")
    return entry["Desktop Entry"].get("StartupWMClass")


def work_the_calculator(program_path, desktop_entry):
    with Session("a11y") as session:
        session.start_xvfb()
        session.start_dbus()
        program = session.start_program(program_path, "xcb")
        app = session.application()

        expected_class = startup_wm_class(desktop_entry)
        shown_class = session.wait_for("the window on the X server", lambda: window_class(program.pid))
        check(shown_class == expected_class,
              f"the window's class is {shown_class!r}, the desktop entry's StartupWMClass {expected_class!r}")

        keys = session.keys(app)  # every key and OFF, with its Press action
        display = session.display(app)
        check(fresh_name(display) == "0,", f"the display reads {display.name!r} at start, not '0,'")

        session.press_reading(keys, display, TWELVE_PLUS_THREE)

        session.end_with_off(keys)
        print(f"accessibility: {len(KEY_NAMES) + 1} keys with their names, the display, 12 + 3 = 15, OFF: "
              "all through AT-SPI")


if __name__ == "__main__":
    sys.exit(run("accessibility_test",
                 lambda program, entry: work_the_calculator(os.path.abspath(program), entry), __doc__, 2))
