"""Drives the real calculator on a private virtual X server (Xvfb).

Used by the end-to-end tests and the screenshot script: starts Xvfb (and,
when asked, a window manager on it: openbox, as on a real desktop) and the
program, finds its window, clicks its controls with real pointer events
(xdotool) at the centres the key map tool reports, and watches the window's
pixels (xwd) to know when a click has been drawn.
"""
import hashlib
import os
import subprocess
import tempfile
import time


class XSession:
    def __init__(self, app, keymap, screen="640x480x24", window_manager=False):
        self.app_path = app
        self.centres = {}
        for line in subprocess.run([keymap], check=True, capture_output=True, text=True).stdout.splitlines():
            name, left, top, width, height = line.split("\t")
            self.centres[name] = (int(left) + int(width) // 2, int(top) + int(height) // 2)
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                                      "-nolisten", "tcp"], pass_fds=[write_end],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.xvfb.kill()
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.runtime_dir = tempfile.TemporaryDirectory(prefix="calc-xdg-")
        self.env["XDG_RUNTIME_DIR"] = self.runtime_dir.name
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.app = None
        self.window = None
        self.wm = None
        if window_manager:
            try:
                self.start_window_manager()
            except BaseException:
                self.close()
                raise

    def start_window_manager(self, timeout=20, tries=3):
        """Starts openbox and waits until it has taken the screen. Now and
        then openbox ends at start with status 1 and no word why; it is then
        started again, a few times at the most."""
        self.env["HOME"] = self.runtime_dir.name  # openbox keeps its session files there
        log_path = os.path.join(self.runtime_dir.name, "openbox.log")
        for attempt in range(1, tries + 1):
            with open(log_path, "w") as log:
                self.wm = subprocess.Popen(["openbox", "--sm-disable", "--debug"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=log)
            deadline = time.monotonic() + timeout
            while "_NET_SUPPORTING_WM_CHECK(WINDOW)" not in self.xprop("-root", "_NET_SUPPORTING_WM_CHECK"):
                if self.wm.poll() is not None or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            else:
                return
            if self.wm.poll() is None or attempt == tries:
                with open(log_path) as log:
                    said = log.read().strip()[-2000:]
                raise RuntimeError(f"openbox did not take the screen (status {self.wm.poll()}): {said}")

    def xprop(self, *args):
        return subprocess.run(["xprop", *args], env=self.env, capture_output=True, text=True).stdout

    def geometry(self, window=None):
        """The window's position on the screen and size: x, y, width, height."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window or self.window], env=self.env,
                             capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def windows(self):
        """The visible windows named Calcolatrice: the calculator and its warning."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Calcolatrice$"], env=self.env,
                             capture_output=True, text=True).stdout
        return out.split()

    def start(self, timeout=20, wrapper=()):
        self.app = subprocess.Popen([*wrapper, self.app_path], env=self.env)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Calcolatrice$"],
                               env=self.env, capture_output=True, text=True, timeout=timeout)
        self.window = found.stdout.split()[0]
        return self.window

    def click(self, *names):
        for name in names:
            x, y = self.centres[name]
            subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
                           env=self.env, check=True)

    def pixels(self):
        dump = subprocess.run(["xwd", "-id", self.window, "-silent"], env=self.env, capture_output=True)
        return hashlib.sha256(dump.stdout).hexdigest() if dump.returncode == 0 else None

    def wait_for(self, condition, timeout=10.0):
        """Polls the window's pixels until condition(hash) holds; returns the hash."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            current = self.pixels()
            if current is not None and condition(current):
                return current
            time.sleep(0.05)
        raise TimeoutError("the window did not reach the expected picture")

    def wait_stable(self, differs_from=None, timeout=10.0):
        """Waits until the picture differs from a given one and then holds still."""
        seen = []

        def settled(current):
            seen.append(current)
            if current == differs_from:
                seen.clear()
                return False
            return len(seen) >= 3 and seen[-1] == seen[-2] == seen[-3]

        return self.wait_for(settled, timeout)

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.window, path], env=self.env, check=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        for process in (self.app, self.wm, self.xvfb):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        self.runtime_dir.cleanup()
