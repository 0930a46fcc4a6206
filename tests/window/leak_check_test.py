"""Starts the real program under valgrind's memcheck in a private Xvfb, ends
it with the OFF key, and fails on any block definitely lost that the
program's own code allocated: the first frame above the allocator is ours.
(Blocks Qt or the system's libraries allocate and never free, such as the
D-Bus thread of the accessibility bridge, are not ours to fix.)

usage: leak_check_test.py CALCOLATRICE KEYMAP_TOOL
"""
import os
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
from xsession import XSession  # noqa: E402


ALLOCATORS = ("vgpreload", "/libc.so", "/libstdc++.so")


def own_leaks(report, app):
    app = os.path.realpath(app)
    leaks = []
    for error in ET.parse(report).getroot().iter("error"):
        kind = error.findtext("kind")
        if kind != "Leak_DefinitelyLost":
            continue
        objects = [os.path.realpath(f.findtext("obj") or "") for f in error.find("stack").findall("frame")]
        callers = [o for o in objects if not any(a in o for a in ALLOCATORS)]
        if callers and callers[0] == app:
            what = error.find("xwhat")
            leaks.append(what.findtext("text") if what is not None else kind)
    return leaks


def main(app, keymap):
    session = XSession(app, keymap)
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "memcheck.xml")
        try:
            session.start(timeout=180, wrapper=["valgrind", "--tool=memcheck", "--leak-check=full",
                                                "--xml=yes", f"--xml-file={report}", "--num-callers=40"])
            first = session.wait_stable(timeout=120)
            session.click("number1", "number2", "operator1", "number3", "operator4", "memoryplus")
            session.wait_stable(differs_from=first, timeout=60)
            session.click("off")
            status = session.app.wait(timeout=120)
        finally:
            session.close()
        if status != 0:
            print(f"the program ended with status {status}")
            return 1
        leaks = own_leaks(report, app)
        for leak in leaks:
            print("leak:", leak)
        print(f"{0 if leaks else 1} passed, {1 if leaks else 0} failed")
        return 1 if leaks else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
