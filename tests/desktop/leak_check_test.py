#!/usr/bin/python3
"""Starts the real program under valgrind's memcheck in a private Xvfb,
works a few keys, ends it with the OFF key, and fails on any block
definitely lost that the program's own code allocated: the first frame
above the allocator is ours. (Blocks Qt or the system's libraries allocate
and never free, such as the D-Bus thread of the accessibility bridge, are
not ours to fix.)

usage: leak_check_test.py CALCOLATRICE KEYMAP_TOOL [unittest options]
"""
import os
import unittest
import xml.etree.ElementTree as ET

import kit
from kit import check

ALLOCATORS = ("vgpreload", "/libc.so", "/libstdc++.so")
SLOW = 180  # memcheck runs the program some 50 times slower


def own_leaks(report, app):
    app = os.path.realpath(app)
    leaks = []
    for error in ET.parse(report).getroot().iter("error"):
        if error.findtext("kind") != "Leak_DefinitelyLost":
            continue
        objects = [os.path.realpath(f.findtext("obj") or "") for f in error.find("stack").findall("frame")]
        callers = [o for o in objects if not any(a in o for a in ALLOCATORS)]
        if callers and callers[0] == app:
            what = error.find("xwhat")
            leaks.append(what.findtext("text") if what is not None else "a leak")
    return leaks


class UnderMemcheck(unittest.TestCase):
    def test_nothing_of_ours_is_lost(self):
        with kit.Session("memcheck") as session:
            session.start_xvfb()
            report = os.path.join(session.runtime, "memcheck.xml")
            calc = kit.RunningCalculator(
                session, kit.Keymap(kit.ARGS["keymap"]), kit.ARGS["program"], deadline=SLOW,
                wrapper=["valgrind", "--tool=memcheck", "--leak-check=full", "--xml=yes", f"--xml-file={report}",
                         "--num-callers=40"])
            # Started fully (fonts loaded, icon set: what follows the first
            # frame), every click done, then OFF.
            session.wait_for("the window icon", lambda: session.x11.property(calc.window, "_NET_WM_ICON") != [],
                             deadline=SLOW)
            calc.click("number1", "number2", "operator1", "number3", "operator4", "memoryplus")
            calc.settle()
            calc.click("off")
            status = session.wait_for_exit("OFF was clicked", deadline=SLOW)
            check(status == 0, f"the program ended with status {status}")
            leaks = own_leaks(report, kit.ARGS["program"])
            check(leaks == [], "leaks of our own:\n" + "\n".join(leaks))


if __name__ == "__main__":
    kit.main("program", "keymap")
