"""keypad-replay: one line per key (token, readout, memory, then a warning or
"refused"), keys from the arguments or from standard input, and a clear stop
with status 2 on an unknown token.

usage: keypad_replay_test.py KEYPAD_REPLAY
"""
import subprocess
import sys

failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def run(replay, args=(), stdin=None):
    return subprocess.run([replay, *args], input=stdin, capture_output=True, text=True, timeout=60)


def main(replay):
    done = run(replay, ["1", "2", "+", "3", "=", "M+"])
    check("arguments", done.returncode == 0 and done.stdout.splitlines() == [
        "1\t1,\t0", "2\t12,\t0", "+\t12,\t0", "3\t3,\t0", "=\t15\t0", "M+\t15\t15"], done.stdout)

    piped = run(replay, stdin="6 / 0\n=\n3 X - %\n")
    lines = piped.stdout.splitlines()
    check("standard input", piped.returncode == 0 and len(lines) == 8, piped.stdout)
    check("warning", lines[3:4] == ["=\t6,\t0\twarning: Impossibile dividere per zero"], lines[3:4])
    check("refused", lines[7:8] == ["%\t-\t0\trefused"], lines[7:8])

    bad = run(replay, ["1", "+", "x"])
    check("unknown token", bad.returncode == 2 and "'x'" in bad.stderr and "position 3" in bad.stderr,
          f"{bad.returncode} {bad.stderr}")

    many = run(replay, stdin="1 + 1 = " * 25000)
    check("a long stream", many.returncode == 0 and many.stdout.count("\n") == 100000)

    for failure in failures:
        print("FAILED", failure)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
