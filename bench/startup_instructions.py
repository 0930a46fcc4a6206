#!/usr/bin/env python3
"""Instructions a program executes to start, counted by callgrind (valgrind),
which a busy machine does not disturb as it does timings.

    startup_instructions.py [--tsv FILE] NAME=COMMAND...

Each program is started once under callgrind on the current X display
(bench.sh runs it under Xvfb), each thread counted apart, and callgrind
dumps its counts each time the main thread leaves QBackingStore::flush: the
first dump is the main thread up to its first frame on the screen. Once
the program has used no CPU for a second (its start-up done, whatever it
put off until after the first frame included) it is ended and the counts
are read. Prints, per program, the main thread's instructions before its
first frame, the main thread's in all, and all threads' in all, in millions;
--tsv writes the same, one line per program, for scripts. Only for Qt
programs: the first frame is known by Qt's function.
"""
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

FIRST_FRAME = "QBackingStore::flush*"
IDLE_SECONDS = 1.0
TIMEOUT_SECONDS = 120


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def total(path):
    with open(path, errors="replace") as dump:
        for line in dump:
            if line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
    return 0


def count(command, folder):
    out = os.path.join(folder, "callgrind.out")
    program = subprocess.Popen(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                                f"--dump-after={FIRST_FRAME}", f"--callgrind-out-file={out}.%p", *command],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + TIMEOUT_SECONDS
    first = f"{out}.{program.pid}.1-01"
    try:
        while not os.path.exists(first):
            if program.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"{command[0]} showed no frame")
            time.sleep(0.1)
        last, still_since = cpu_ticks(program.pid), time.monotonic()
        while time.monotonic() - still_since < IDLE_SECONDS and time.monotonic() < deadline:
            time.sleep(0.1)
            now = cpu_ticks(program.pid)
            if now != last:
                last, still_since = now, time.monotonic()
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    main_thread = all_threads = 0
    threads = set()
    for path in glob.glob(f"{out}.{program.pid}*"):
        thread = re.search(r"-(\d+)$", path)
        if thread is None:
            continue
        threads.add(thread.group(1))
        n = total(path)
        all_threads += n
        if thread.group(1) == "01":
            main_thread += n
    return total(first), main_thread, all_threads, len(threads)


def main(argv):
    tsv = None
    if len(argv) > 2 and argv[1] == "--tsv":
        tsv, argv = argv[2], argv[2:]
    rows = []
    for given in argv[1:]:
        name, _, command = given.partition("=")
        with tempfile.TemporaryDirectory(prefix="calc-callgrind-") as folder:
            before, main_thread, all_threads, threads = count(command.split(), folder)
        rows.append((name, before, main_thread, all_threads, threads))
    print("| program | main thread before its first frame (M) | main thread in all (M) | all threads (M) | threads |")
    print("|---|---:|---:|---:|---:|")
    for name, before, main_thread, all_threads, threads in rows:
        print(f"| {name} | {before / 1e6:.1f} | {main_thread / 1e6:.1f} | {all_threads / 1e6:.1f} | {threads} |")
    if tsv:
        with open(tsv, "w") as out:
            for row in rows:
                out.write("\t".join(map(str, row)) + "\n")


if __name__ == "__main__":
    main(sys.argv)
