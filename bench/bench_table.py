#!/usr/bin/env python3
"""Puts the figures of the benchmarks into one markdown table, for the README.

    bench_table.py --startup SCALE=STARTUP.tsv [--startup ...] --instructions INSTRUCTIONS.tsv
                   --first-key FIRST_KEY.tsv --latency LATENCY.tsv --engine ENGINE.json --idle IDLE_SECONDS

Each STARTUP.tsv comes from startup_bench --tsv at one scale (QT_SCALE_FACTOR),
its first line the calculator, its second the bare Qt window, the idle spell
measured at the first scale given; INSTRUCTIONS.tsv from
startup_instructions.py --tsv, FIRST_KEY.tsv from first_key_bench --tsv,
LATENCY.tsv from key_latency_bench --tsv and ENGINE.json from engine_bench
--benchmark_out_format=json. Each goal is followed by whether it is met.
"""
import argparse
import json

CALC, FLOOR = "calcolatrice", "qt-floor"


def read_tsv(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]


def mark(ok):
    return "met" if ok else "**not met**"


def read_startup(path):
    startup, order = {}, []
    for (name, runs, frame, low, high, rss, idle_cpu, wakeups, repaints, settled, cpu, threads,
         first_settled) in read_tsv(path):
        order.append(name)
        startup[name] = dict(runs=int(runs), frame=float(frame), low=float(low), high=float(high),
                             rss=float(rss) / 1024, idle_cpu=idle_cpu, wakeups=wakeups, repaints=repaints,
                             settled=settled == "1", cpu=float(cpu), threads=threads,
                             first_settled=int(first_settled))
    return startup, order


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--startup", action="append", required=True, metavar="SCALE=FILE")
    parser.add_argument("--instructions", required=True)
    parser.add_argument("--first-key", required=True)
    parser.add_argument("--latency", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--idle", required=True)
    args = parser.parse_args()

    scales = []
    for given in args.startup:
        scale, _, path = given.partition("=")
        scales.append((scale, *read_startup(path)))
    instructions = {name: dict(before=int(before), main=int(main), all=int(every))
                    for name, before, main, every, _ in read_tsv(args.instructions)}
    (runs, wait, first, first_high, second, second_high, diff, diff_high, done,
     done_high) = read_tsv(args.first_key)[0]
    latency = {row[0]: dict(clicks=int(row[1]), median=float(row[2]), p99=float(row[3]), max=float(row[4]))
               for row in read_tsv(args.latency)}
    with open(args.engine, encoding="utf-8") as f:
        engine = {b["name"]: b.get("keys/s", 0.0) for b in json.load(f)["benchmarks"]}

    rows = []

    def row(figure, value, goal="", met=None):
        rows.append((figure, value, goal + ("" if met is None else f": {mark(met)}")))

    def frame(s):
        star = "" if s["settled"] else " (never settled: first drawn frame)"
        return f"{s['frame']:.1f} ms (quartiles {s['low']:.1f}-{s['high']:.1f}){star}"

    for scale, startup, order in scales:
        calc, floor = startup[CALC], startup[FLOOR]
        peers = [name for name in order if name not in (CALC, FLOOR)]
        row(f"first frame at scale {scale}, {CALC}", frame(calc))
        row(f"first frame at scale {scale}, bare Qt window (floor)",
            f"{frame(floor)}; {CALC} = {calc['frame'] / floor['frame']:.2f} x floor",
            "at or below the floor", calc["frame"] <= floor["frame"])
        for name in peers:
            s = startup[name]
            row(f"first frame at scale {scale}, {name}", f"{frame(s)} = {s['frame'] / calc['frame']:.2f} x {CALC}",
                f"slower than {CALC}", s["frame"] > calc["frame"])
        row(f"first frame at scale {scale} is the settled picture, {CALC}",
            f"{calc['first_settled']} of {calc['runs']} starts", "every start",
            calc["first_settled"] == calc["runs"])

    if len(scales) > 1:
        ratios = [(scale, startup[CALC]["frame"] / startup[FLOOR]["frame"]) for scale, startup, _ in scales]
        row("first frame against the floor, at each scale",
            ", ".join(f"{scale}: {ratio:.2f} x" for scale, ratio in ratios),
            "at or below 1.00 x at every scale", all(ratio <= 1.0 for _, ratio in ratios))

    calc_i, floor_i = instructions[CALC], instructions[FLOOR]
    row("instructions to the first frame, main thread",
        f"{CALC} {calc_i['before'] / 1e6:.1f} M, floor {floor_i['before'] / 1e6:.1f} M "
        f"({calc_i['before'] / floor_i['before']:.2f} x)", "below the floor", calc_i["before"] < floor_i["before"])
    row("instructions to start, main thread / all threads",
        f"{CALC} {calc_i['main'] / 1e6:.1f} M / {calc_i['all'] / 1e6:.1f} M, floor {floor_i['main'] / 1e6:.1f} M / "
        f"{floor_i['all'] / 1e6:.1f} M ({calc_i['all'] / floor_i['all']:.2f} x)")

    scale, startup, order = scales[0]
    calc, floor = startup[CALC], startup[FLOOR]
    peers = [name for name in order if name not in (CALC, FLOOR)]
    row(f"CPU time to start (all threads), scale {scale}",
        ", ".join(f"{name} {startup[name]['cpu']:.1f} ms" for name in order))
    row(f"RSS once shown, scale {scale}, {CALC}", f"{calc['rss']:.1f} MiB")
    row(f"RSS once shown, scale {scale}, bare Qt window (floor)",
        f"{floor['rss']:.1f} MiB; {CALC} = {calc['rss'] / floor['rss']:.2f} x floor",
        "at most 1.15 x floor", calc["rss"] <= 1.15 * floor["rss"])
    for name in peers:
        s = startup[name]
        row(f"RSS once shown, scale {scale}, {name}", f"{s['rss']:.1f} MiB = {s['rss'] / calc['rss']:.2f} x {CALC}")

    def idle(s):
        return (f"{float(s['idle_cpu']):.0f} ms CPU, {s['wakeups']} wake-ups, {s['repaints']} repaints, "
                f"threads {s['threads']}")

    before, _, after = calc["threads"].partition("->")
    idle_ok = (calc["idle_cpu"] != "-" and float(calc["idle_cpu"]) == 0 and calc["wakeups"] == "0"
               and calc["repaints"] == "0" and before == after)
    row(f"idle {args.idle} s after the first frame, {CALC}",
        idle(calc) if calc["idle_cpu"] != "-" else "not measured", "none", idle_ok)
    for name in [FLOOR] + peers:
        s = startup[name]
        if s["idle_cpu"] != "-":
            row(f"idle {args.idle} s after the first frame, {name}", idle(s))

    row(f"first key after start against the second ({runs} starts, each key after a {wait} ms pause)",
        f"first {float(first):.3f} ms, second {float(second):.3f} ms, first less second: median "
        f"{float(diff):.3f} ms, highest {float(diff_high):.3f} ms; all put off past the first frame done "
        f"{float(done):.1f} ms after it (latest {float(done_high):.1f} ms)",
        "at most 1 ms", float(diff_high) <= 1.0)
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
    print(f"\nStart-up: medians of {calc['runs']} interleaved runs each under Xvfb, from spawning the process to the "
          f"first full frame (the window showing its settled picture), RSS (VmRSS) once the picture has settled. "
          f"Instructions: one start of each under callgrind.")


if __name__ == "__main__":
    main()
