#!/usr/bin/python3
"""Works the real calculator on a Wayland compositor, through AT-SPI.

    /usr/bin/python3 wayland_test.py path/to/calcolatrice

Starts weston's headless compositor with its desktop shell, on a runtime
folder and a private D-Bus session bus of its own, with no X server at all,
and the program on Qt's Wayland platform. Checks that

- the program is a Wayland client of that compositor: no DISPLAY in its
  environment, the compositor's socket in WAYLAND_DISPLAY, Qt's Wayland
  client library loaded, and its window shown;
- it writes nothing to its standard output or error (Qt's complaints
  about what Wayland does not support, for one);
- pressing uno, due, più, tre, uguale through their Press actions shows '15';
- cancella tutto, sei, diviso, zero, uguale bring up the warning, an
  alert, as a second window; its button closes it, and the display reads
  '6,';
- pressing spegni ends it with status 0, still without a word.
"""

import os
import sys

from atspi_session import TWELVE_PLUS_THREE, Session, check, fresh_name, run

def process_environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        entries = f.read().split(b"\0")
    return dict(entry.decode(errors="replace").split("=", 1) for entry in entries if b"=" in entry)


def loaded_libraries(pid):
    with open(f"/proc/{pid}/maps") as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


def check_silent(session, when):
    said = session.output()
    check(said == "", f"the program wrote this {when}:\n{said}")


def work_the_calculator(program_path):
    with Session("wayland") as session:
        session.start_dbus()
        session.start_weston()
        program = session.start_program(program_path, "wayland")
        app = session.application()
        pyatspi = session.pyatspi

        environment = process_environment(program.pid)
        check("DISPLAY" not in environment, f"the program has DISPLAY={environment.get('DISPLAY')}")
        check(environment.get("WAYLAND_DISPLAY") == session.env["WAYLAND_DISPLAY"],
              f"the program has WAYLAND_DISPLAY={environment.get('WAYLAND_DISPLAY')}")
        libraries = loaded_libraries(program.pid)
        check(any(name.startswith("libQt6WaylandClient.so") for name in libraries),
              "the program has not loaded Qt's Wayland client library")

        keys = session.keys(app)
        display = session.display(app)
        app.clearCache()
        windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
        check([w.name for w in windows] == ["Calcolatrice"],
              f"the program's windows are {[w.name for w in windows]}, not the one 'Calcolatrice'")
        session.wait_for("the window to be shown", lambda: session.has_state(windows[0], "SHOWING"))
        check(fresh_name(display) == "0,", f"the display reads {display.name!r} at start, not '0,'")
        session.press_reading(keys, display, TWELVE_PLUS_THREE)
        check_silent(session, "on Wayland")

        # The warning is a second window, a dialog over the first, shown by
        # the time the press of its key is over.
        for key in ("cancella tutto", "sei", "diviso", "zero", "uguale"):
            session.press(keys[key])
        box = session.other_windows(app)
        check([b.getRole() for b in box] == [pyatspi.ROLE_ALERT], f"not one alert: {[b.getRoleName() for b in box]}")
        session.press(pyatspi.utils.findDescendant(box[0], lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON))
        session.wait_for("the warning to close", lambda: session.other_windows(app) == [])
        check(fresh_name(display) == "6,", f"the display reads {display.name!r} after the warning, not '6,'")
        check_silent(session, "on Wayland with its warning")

        session.end_with_off(keys)
        check_silent(session, "on Wayland")
        print("wayland: on weston, 12 + 3 = 15, the warning of 6 / 0 and OFF through AT-SPI, nothing written")


if __name__ == "__main__":
    sys.exit(run("wayland_test", lambda program: work_the_calculator(os.path.abspath(program)), __doc__, 1))
