"""The desktop test kit: the real calculator in a private world of its own,
for every test that runs the real program, and for the screenshot script.

- session: the Session (display server, window manager, buses, the
  program, and the clean-up of all of it) and the Keymap;
- x11: the X server as the tests look at it, real pointer input, and the
  RunningCalculator clicked on it;
- wayland: the compositors;
- held: one thread of the program held at a function of its own;
- atspi: the program as a screen reader works it;
- waiting: check / Failure / wait_for;
- main(): runs a script's unittest cases, each scenario a named test.

Runs with Debian's own Python, where python3-pyatspi and python3-xlib are.
"""

import ctypes
import os
import signal
import sys
import unittest
import warnings

from .atspi import MEMORY_4567, Accessibility, accessible_session  # noqa: F401
from .held import HeldThread  # noqa: F401
from .session import Control, Keymap, Session, _descendants, _end_all_below, program_stacks  # noqa: F401
from .waiting import DEADLINE_SECONDS, Failure, NotYet, check, wait_for  # noqa: F401
from .x11 import X11, RunningCalculator  # noqa: F401

PR_SET_CHILD_SUBREAPER = 36

# What the scripts were given on their command line, by name (see main()).
ARGS = {}


def main(*names):
    """Runs the calling script's unittest cases. The script's first
    arguments are given the names listed and put in ARGS; any others go to
    unittest (a test name to run one scenario, -k PATTERN, ...)."""
    if len(sys.argv) < len(names) + 1:
        print(f"usage: {os.path.basename(sys.argv[0])} {' '.join(n.upper() for n in names)} [unittest options]",
              file=sys.stderr)
        sys.exit(2)
    for name, value in zip(names, sys.argv[1:]):
        ARGS[name] = os.path.abspath(value) if os.path.exists(value) else value
    # Orphans of what the sessions start come back to this process, to be ended.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("cannot become a child subreaper")
    # pyatspi's calls into libatspi are deprecated wholesale; not ours to
    # mend. (Given as a warning option, so that unittest keeps the filter.)
    sys.warnoptions.append("ignore::DeprecationWarning:pyatspi")
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    # A termination signal ends the run through the sessions' clean-up.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _: sys.exit(f"stopped by signal {number}"))
    try:
        unittest.main(module="__main__", argv=[sys.argv[0], *sys.argv[len(names) + 1:]], verbosity=2)
    finally:
        _end_all_below()
