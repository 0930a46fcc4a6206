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

Every wait polls against a deadline, which only bounds a hang. Every process
this script starts, and whatever those start, is ended on the way out,
whatever happens: the script makes itself the reaper of its orphans
(PR_SET_CHILD_SUBREAPER) and sweeps its whole process tree at the end.

Runs with Debian's own Python, where the python3-pyatspi package is.
"""

import configparser
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The keys as a screen reader names them, one for each hotspot of the window.
KEY_NAMES = [
    "zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove",
    "virgola", "più", "meno", "per", "diviso", "uguale", "percento",
    "cancella tutto", "cancella numero",
    "memoria più", "memoria meno", "richiama memoria", "azzera memoria",
]
OFF_KEY_NAME = "spegni"

# 12 + 3 = 15, key by key, with the display after each key.
CALCULATION = [("uno", "1,"), ("due", "12,"), ("più", "12,"), ("tre", "3,"), ("uguale", "15")]

DEADLINE_SECONDS = 60  # bounds each wait; a healthy run takes a second or two
POLL_SECONDS = 0.05
PR_SET_CHILD_SUBREAPER = 36


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, deadline=DEADLINE_SECONDS):
    """Polls probe() until it returns something other than None or False;
    what names the awaited thing, or is a function that names it then."""
    end = time.monotonic() + deadline
    last_error = None
    while True:
        try:
            result = probe()
            if result is not None and result is not False:
                return result
        except Failure:
            raise
        except Exception as error:  # the bus or the program not ready yet
            last_error = error
        if time.monotonic() > end:
            detail = f" (last error: {last_error})" if last_error else ""
            name = what() if callable(what) else what
            raise Failure(f"gave up waiting for {name} after {deadline} s{detail}")
        time.sleep(POLL_SECONDS)


def read_line_from(fd, what, process):
    """Reads one line that a starting server writes to the pipe fd."""
    end = time.monotonic() + DEADLINE_SECONDS
    data = b""
    while not data.endswith(b"\n"):
        check(process.poll() is None, f"{what} ended at start with status {process.returncode}")
        left = end - time.monotonic()
        check(left > 0, f"{what} did not start within {DEADLINE_SECONDS} s")
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if ready:
            chunk = os.read(fd, 256)
            check(chunk != b"", f"{what} closed its pipe without writing its address")
            data += chunk
    return data.decode().strip()


def start_with_pipe(argv, what, env):
    """Starts a server that writes its address to a pipe given on its command line."""
    read_fd, write_fd = os.pipe()
    try:
        process = subprocess.Popen([a.replace("{fd}", str(write_fd)) for a in argv],
                                   pass_fds=(write_fd,), env=env, stdin=subprocess.DEVNULL)
    finally:
        os.close(write_fd)
    try:
        return process, read_line_from(read_fd, what, process)
    finally:
        os.close(read_fd)


def descendants():
    """The pids of all processes below this one."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":  # a zombie is already gone; reaping clears it
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [os.getpid()]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_everything(program):
    """Ends the program, then every other process below this one."""
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)  # the clean-up itself is not cut short
    if program is not None and program.poll() is None:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + 10
        while time.monotonic() < end:
            reap()
            if not descendants():
                return
            time.sleep(POLL_SECONDS)
    reap()
    left = descendants()
    if left:
        print(f"accessibility_test: processes left running: {left}", file=sys.stderr)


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


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "calcolatrice" and app.get_process_id() == pid:
            return app
    return None


def press_action(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{accessible.name!r} has no Press action (actions: {names})")
    return action, names.index("Press")


def display_text(display):
    display.clearCache()
    return display.name


def work_the_calculator(program_path, desktop_entry):
    env = os.environ
    program = None
    runtime = tempfile.mkdtemp(prefix="calc-a11y-")
    try:
        # A private world: its own X server, session bus and XDG folders.
        for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"):
            env.pop(name, None)
        for name, sub in (("XDG_RUNTIME_DIR", "run"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_DATA_HOME", "data")):
            os.makedirs(os.path.join(runtime, sub), mode=0o700)
            env[name] = os.path.join(runtime, sub)
        env["GSETTINGS_BACKEND"] = "memory"

        _, display = start_with_pipe(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"],
            "Xvfb", env)
        env["DISPLAY"] = ":" + display
        _, bus = start_with_pipe(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address={fd}"],
            "dbus-daemon", env)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus

        # Qt's AT-SPI bridge, on whether or not a screen reader is running.
        program_env = dict(env, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        program = subprocess.Popen([program_path], env=program_env, stdin=subprocess.DEVNULL)

        import pyatspi  # only now: it connects to the buses named in the environment

        app = wait_for("the application 'calcolatrice' on the accessibility bus",
                       lambda: find_application(pyatspi, program.pid))

        expected_class = startup_wm_class(desktop_entry)
        shown_class = wait_for("the window on the X server", lambda: window_class(program.pid))
        check(shown_class == expected_class,
              f"the window's class is {shown_class!r}, the desktop entry's StartupWMClass {expected_class!r}")

        seen = []

        def all_keys_there():
            seen[:] = pyatspi.utils.findAllDescendants(
                app, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            return len(seen) >= len(KEY_NAMES) + 1

        wait_for(lambda: f"the keys (push buttons so far: {sorted(b.name for b in seen)})", all_keys_there)
        buttons = list(seen)
        by_name = {}
        for button in buttons:
            check(button.name not in by_name, f"two push buttons are named {button.name!r}")
            by_name[button.name] = button
        expected = set(KEY_NAMES) | {OFF_KEY_NAME}
        check(set(by_name) == expected,
              f"push buttons differ: missing {sorted(expected - set(by_name))}, "
              f"unexpected {sorted(set(by_name) - expected)}")
        actions = {name: press_action(button) for name, button in by_name.items()}

        displays = pyatspi.utils.findAllDescendants(app, lambda a: a.description == "display")
        check(len(displays) == 1, f"expected one accessible described as 'display', found {len(displays)}")
        display = displays[0]
        check(display.getRole() == pyatspi.ROLE_LABEL,
              f"the display's role is {display.getRoleName()!r}, not label")
        check(display_text(display) == "0,", f"the display reads {display.name!r} at start, not '0,'")

        for key, shown in CALCULATION:
            action, index = actions[key]
            check(action.doAction(index), f"the Press action of {key!r} was refused")
            wait_for(lambda: f"the display to read {shown!r} after {key!r} (it reads {display.name!r})",
                     lambda: display_text(display) == shown)

        action, index = actions[OFF_KEY_NAME]
        try:
            action.doAction(index)
        except Exception:
            pass  # the program may end before it answers
        wait_for("the program to end after 'spegni'", lambda: program.poll() is not None)
        check(program.returncode == 0, f"the program ended with status {program.returncode}")
        print("accessibility: 24 keys with their names, the display, 12 + 3 = 15, OFF: all through AT-SPI")
    finally:
        end_everything(program)
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    # Orphans of the processes started here come back to this one, to be ended.
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        print("accessibility_test: cannot become a child subreaper", file=sys.stderr)
        return 1
    # A termination signal ends the test through its clean-up, like a failure.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, _: sys.exit(f"accessibility_test: stopped by signal {number}"))
    try:
        work_the_calculator(os.path.abspath(sys.argv[1]), sys.argv[2])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
