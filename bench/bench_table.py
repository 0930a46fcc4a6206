#!/usr/bin/env python3
"""Puts the figures of the benchmarks into one markdown table, for the README.

    bench_table.py STARTUP.tsv LATENCY.tsv ENGINE.json IDLE_SECONDS

STARTUP.tsv comes from startup_bench --tsv (its first line is the calculator,
its second the bare Qt window), LATENCY.tsv from key_latency_bench --tsv and
ENGINE.json from engine_bench --benchmark_out_format=json. Each goal is
followed by whether it is met.
"""
import json
import sys

CALC, FLOOR = "calcolatrice", "qt-floor"


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def mark(ok):
    return "met" if ok else "**not met**"


def main():
    startup_path, latency_path, engine_path, idle_seconds = sys.argv[1:5]
    startup = {}
    order = []
    for name, runs, frame, low, high, rss, idle_cpu, wakeups, repaints, settled, cpu, threads in read_tsv(startup_path):
        order.append(name)
        startup[name] = dict(runs=int(runs), frame=float(frame), low=float(low), high=float(high),
                             rss=float(rss) / 1024, idle_cpu=idle_cpu, wakeups=wakeups, repaints=repaints,
                             settled=settled == "1", cpu=float(cpu), threads=threads)
    latency = {row[0]: dict(clicks=int(row[1]), median=float(row[2]), p99=float(row[3]), max=float(row[4]))
               for row in read_tsv(latency_path)}
    with open(engine_path, encoding="utf-8") as f:
        engine = {b["name"]: b.get("keys/s", 0.0) for b in json.load(f)["benchmarks"]}

    calc, floor = startup[CALC], startup[FLOOR]
    peers = [name for name in order if name not in (CALC, FLOOR)]
    rows = []

    def row(figure, value, goal="", met=None):
        rows.append((figure, value, goal + ("" if met is None else f": {mark(met)}")))

    def frame(s):
        star = "" if s["settled"] else " (never settled: first drawn frame)"
        return f"{s['frame']:.1f} ms (quartiles {s['low']:.1f}-{s['high']:.1f}){star}"

    row(f"first frame, {CALC}", frame(calc))
    row("first frame, bare Qt window (floor)",
        f"{frame(floor)}; {CALC} = {calc['frame'] / floor['frame']:.2f} x floor",
        "at most 1.15 x floor", calc["frame"] <= 1.15 * floor["frame"])
    for name in peers:
        s = startup[name]
        row(f"first frame, {name}", f"{frame(s)} = {s['frame'] / calc['frame']:.2f} x {CALC}",
            f"slower than {CALC}", s["frame"] > calc["frame"])
    row(f"CPU time to start, {CALC}", f"{calc['cpu']:.1f} ms (all threads)")
    for name in [FLOOR] + peers:
        s = startup[name]
        row(f"CPU time to start, {name}", f"{s['cpu']:.1f} ms = {s['cpu'] / calc['cpu']:.2f} x {CALC}")
    row(f"RSS once shown, {CALC}", f"{calc['rss']:.1f} MiB")
    row("RSS once shown, bare Qt window (floor)",
        f"{floor['rss']:.1f} MiB; {CALC} = {calc['rss'] / floor['rss']:.2f} x floor",
        "at most 1.15 x floor", calc["rss"] <= 1.15 * floor["rss"])
    for name in peers:
        s = startup[name]
        row(f"RSS once shown, {name}", f"{s['rss']:.1f} MiB = {s['rss'] / calc['rss']:.2f} x {CALC}")
    def idle(s):
        return (f"{float(s['idle_cpu']):.0f} ms CPU, {s['wakeups']} wake-ups, {s['repaints']} repaints, "
                f"threads {s['threads']}")

    before, _, after = calc["threads"].partition("->")
    idle_ok = (calc["idle_cpu"] != "-" and float(calc["idle_cpu"]) == 0 and calc["wakeups"] == "0"
               and calc["repaints"] == "0" and before == after)
    row(f"idle {idle_seconds} s after the first frame, {CALC}",
        idle(calc) if calc["idle_cpu"] != "-" else "not measured", "none", idle_ok)
    for name in [FLOOR] + peers:
        s = startup[name]
        if s["idle_cpu"] != "-":
            row(f"idle {idle_seconds} s after the first frame, {name}", idle(s))
    for series, label in (("mixed session", "mixed session"),
                          ("1,000-digit display: digit", "1,000-digit display, digit key"),
                          ("1,000-digit display: + (refused)", "1,000-digit display, + key (refused)")):
        if series in latency:
            s = latency[series]
            row(f"click to repainted display, {label}",
                f"median {s['median'] / 1000:.3f} ms, p99 {s['p99'] / 1000:.3f} ms ({s['clicks']} clicks)",
                "median under 1 ms", s["median"] < 1000)
    for name, label in (("MixedSession", "mixed session"), ("ThousandDigitReadout", "1,000-digit display")):
        if name in engine:
            row(f"engine keys per second, {label}", f"{engine[name] / 1e6:.2f} M")

    print("| figure | value | goal |")
    print("|---|---|---|")
    for figure, value, goal in rows:
        print(f"| {figure} | {value} | {goal} |")
    runs = calc["runs"]
    print(f"\nStart-up: medians of {runs} runs each under Xvfb, from spawning the process to the first full "
          f"frame (the window showing its settled picture), RSS (VmRSS) once the picture has settled.")


if __name__ == "__main__":
    main()
