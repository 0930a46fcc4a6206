"""One thread of the real program held at a function of the program's own
while its other threads run on: gdb attached in non-stop mode, driven
through its machine interface. For a moment that no outside pace can
reach: what the program's other threads read while its main thread is at
that point, the main thread takes in when it is let go.

And whether the program has taken in everything sent to it: every one of
its sockets read dry (ss, of iproute2) and every thread but the held one
asleep."""

import os
import select
import subprocess
import time

from .waiting import DEADLINE_SECONDS, Failure, NotYet, check, wait_for


class HeldThread:
    """gdb on the running program, with a breakpoint at `function` that
    holds the thread reaching it (once); close() lets everything go."""

    def __init__(self, pid, function):
        self.pid = pid
        self.gdb = subprocess.Popen(
            ["gdb", "--interpreter=mi2", "-nx", "-q", "-iex", "set debuginfod enabled off"],
            env=dict(os.environ, DEBUGINFOD_URLS=""), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        self.lines, self.pending, self.token = [], b"", 0
        self.held = None
        self.command("-gdb-set mi-async on")
        self.command("-gdb-set non-stop on")
        self.command(f"-target-attach {pid}")
        # Attached, gdb stops every thread, each on its own.
        wait_for("gdb to have stopped every thread on attaching",
                 lambda: 'state="running"' not in self.command("-thread-info"))
        where = self.command(f"-break-insert -t {function}")
        check("pending" not in where and "func=" in where, f"gdb found no {function}: {where}")
        self.command("-exec-continue --all")

    def command(self, text):
        """Sends one command and returns gdb's answer to it (^done...)."""
        self.token += 1
        token = str(self.token)
        self.gdb.stdin.write(f"{token}{text}\n".encode())
        self.gdb.stdin.flush()
        answer = self.wait_for_line(f"gdb to answer {text}", lambda: self.take(lambda l: l.startswith(token + "^")))
        check(not answer.startswith(token + "^error"), f"gdb refused {text}: {answer}")
        return answer

    def take(self, wanted):
        """The first line read that is wanted, taken out with those before it."""
        for i, line in enumerate(self.lines):
            if wanted(line):
                del self.lines[:i + 1]
                return line
        return None

    def wait_for_line(self, what, probe):
        end = time.monotonic() + DEADLINE_SECONDS
        while True:
            found = probe()
            if found:
                return found
            ready, _, _ = select.select([self.gdb.stdout], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                raise Failure(f"gave up waiting for {what}; gdb said last: {self.lines[-8:]}")
            data = os.read(self.gdb.stdout.fileno(), 65536)
            check(data, f"gdb ended while waiting for {what}: {self.lines[-8:]}")
            *whole, self.pending = (self.pending + data).split(b"\n")
            self.lines += [line.decode(errors="replace") for line in whole]

    def wait_until_held(self, what):
        """Waits for a thread to reach the function; it is the program's
        main thread (the function runs on no other)."""
        stop = self.wait_for_line(what, lambda: self.take(
            lambda l: l.startswith("*stopped") and 'reason="breakpoint-hit"' in l))
        self.held = stop.split('thread-id="', 1)[1].split('"', 1)[0]
        check(self.held == "1", f"a thread other than the main one stopped at the function: {stop}")

    def took_everything_in(self):
        """True once every socket of the program is read dry and every
        thread of it but the held main thread is asleep: what was sent to
        it has been read, and handed on as far as the held thread lets it."""
        listed = subprocess.run(["ss", "-x", "-p", "-n"], capture_output=True, text=True, check=True).stdout
        unread = [line.split()[2] for line in listed.splitlines() if f"pid={self.pid}," in line]
        check(unread, f"ss lists no socket of the program:\n{listed}")
        awake = []
        for task in os.listdir(f"/proc/{self.pid}/task"):
            try:
                with open(f"/proc/{self.pid}/task/{task}/stat") as stat:
                    state = stat.read().rsplit(")", 1)[1].split()[0]
            except OSError:
                continue  # a thread that has ended
            if int(task) != self.pid and state != "S":
                awake.append((task, state))
        if any(count != "0" for count in unread) or awake:
            return NotYet(f"bytes unread on the program's sockets: {unread}; threads awake: {awake}")
        return True

    def let_go(self):
        self.command(f"-exec-continue --thread {self.held}")
        self.held = None

    def close(self):
        """Detaches (the program runs on as before) and ends gdb."""
        if self.gdb.poll() is None:
            try:
                self.command("-target-detach")
                self.gdb.stdin.write(b"-gdb-exit\n")
                self.gdb.stdin.flush()
                self.gdb.wait(timeout=DEADLINE_SECONDS)
            except (Failure, OSError, subprocess.TimeoutExpired):
                self.gdb.kill()
                self.gdb.wait()
