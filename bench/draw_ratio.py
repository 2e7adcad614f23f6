#!/usr/bin/env python3
"""Whole searches with drawing against the same searches without it.

    bench/draw_ratio.py [TRACE] [ROUNDS]

Each case runs ROUNDS times (default 9), drawn and undrawn alternately, and
prints the median processor time (user and system) of each whole process and
their ratio. Processor time, not wall time, so that other work on the
machine disturbs the figures less.
"""
import os
import statistics
import subprocess
import sys

trace = sys.argv[1] if len(sys.argv) > 1 else "build/tools/trace/rechtecke-trace"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
cases = [
    ("N 100, S 100, 20,000 generations", "--numbers 100 --size 100 --max-generations 20000"),
    ("N 100, S 30, 20,000 generations", "--numbers 100 --size 30 --max-generations 20000"),
    ("N 40, S 25, 20,000 generations", "--numbers 40 --size 25 --max-generations 20000"),
    ("start values, 50 runs", "--runs 50"),
]


def seconds(args):
    process = subprocess.Popen([trace, "--summary", *args], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit(f"{trace} {' '.join(args)} failed")
    return usage.ru_utime + usage.ru_stime


print(f"{'case':34} {'drawn':>9} {'undrawn':>9} {'ratio':>7}")
for name, args in cases:
    drawn, bare = [], []
    for _ in range(rounds):
        drawn.append(seconds(args.split()))
        bare.append(seconds(args.split() + ["--no-draw"]))
    d, b = statistics.median(drawn), statistics.median(bare)
    print(f"{name:34} {d:8.3f}s {b:8.3f}s {d / b:6.2f}x")
