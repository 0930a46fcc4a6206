#!/usr/bin/python3
"""Checks that a built program has Debian's hardening.

    check_hardening.py PROGRAM COMPILE_COMMANDS FORTIFY SOURCE_DIR

PROGRAM must be a position-independent executable with full RELRO (a
GNU_RELRO segment and BIND_NOW) and the stack protector (__stack_chk_fail).
When FORTIFY is 1, glibc's fortified functions must be in use: the program
imports a *_chk function, or, if its code calls none of the functions glibc
fortifies, every source of the program (app/, window/, engine/, platform/ in
COMPILE_COMMANDS) is compiled optimised with -D_FORTIFY_SOURCE=2.
"""

import json
import os
import re
import subprocess
import sys

PROGRAM_DIRS = ("app", "window", "engine", "platform")


def readelf(*args):
    return subprocess.run(["readelf", "-W", *args], check=True, capture_output=True, text=True).stdout


def fortified_in_build(compile_commands, source_dir):
    """Problems with _FORTIFY_SOURCE in the compile commands of the program's sources."""
    with open(compile_commands) as f:
        entries = json.load(f)
    roots = tuple(os.path.join(os.path.realpath(source_dir), d) + os.sep for d in PROGRAM_DIRS)
    checked, problems = 0, []
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        if not path.startswith(roots):
            continue
        checked += 1
        words = entry["command"].split() if "command" in entry else entry["arguments"]
        fortify = [w for w in words if re.fullmatch(r"-[DU]_FORTIFY_SOURCE(=\d+)?", w)]
        optimise = [w for w in words if re.fullmatch(r"-O\w*", w)]
        if not fortify or fortify[-1] != "-D_FORTIFY_SOURCE=2":
            problems.append(f"{path}: not compiled with -D_FORTIFY_SOURCE=2 ({fortify})")
        if not optimise or optimise[-1] in ("-O0", "-Og"):
            problems.append(f"{path}: not optimised ({optimise}), so _FORTIFY_SOURCE does nothing")
    if checked == 0:
        problems.append(f"no source of the program found in {compile_commands}")
    return checked, problems


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, compile_commands, fortify, source_dir = sys.argv[1:]
    header, dynamic, segments = readelf("-h", program), readelf("-d", program), readelf("-l", program)
    symbols = readelf("--dyn-syms", program)
    problems = []
    if not re.search(r"Type:\s+DYN\b", header):
        problems.append("not a position-independent executable (ELF type is not DYN)")
    if not re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic):
        problems.append("no PIE flag in FLAGS_1")
    if "GNU_RELRO" not in segments:
        problems.append("no GNU_RELRO segment (no -z relro)")
    if not (re.search(r"\(FLAGS\).*\bBIND_NOW\b", dynamic) or re.search(r"\(FLAGS_1\).*\bNOW\b", dynamic)):
        problems.append("no BIND_NOW (no -z now): RELRO is only partial")
    if not re.search(r"\b__stack_chk_fail\b", symbols):
        problems.append("no __stack_chk_fail: the stack protector is not in use")
    if fortify == "1":
        chk = sorted(set(re.findall(r"\b(__\w+_chk)\b", symbols)) - {"__stack_chk_fail"})
        if chk:
            print(f"fortified functions in use: {', '.join(chk)}")
        else:
            checked, build_problems = fortified_in_build(compile_commands, source_dir)
            problems += build_problems
            print("the program calls none of the functions glibc fortifies (no *_chk import); "
                  f"read the compile commands of its {checked} sources instead")
    for problem in problems:
        print(f"FAIL: {program}: {problem}", file=sys.stderr)
    if not problems:
        print(f"{program}: PIE, full RELRO, stack protector" + (", fortified" if fortify == "1" else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
