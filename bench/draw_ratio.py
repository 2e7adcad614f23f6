#!/usr/bin/env python3
"""Whole searches with drawing against the same searches without it.

    bench/draw_ratio.py [TRACE] [ROUNDS]

Each case runs ROUNDS times (default 5), drawn and undrawn alternately, and
prints the least whole-process time of each and their ratio.
"""
import subprocess
import sys
import time

trace = sys.argv[1] if len(sys.argv) > 1 else "build/tools/trace/rechtecke-trace"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
cases = [
    ("N 100, S 100, 20,000 generations", "--numbers 100 --size 100 --max-generations 20000"),
    ("N 100, S 30, 20,000 generations", "--numbers 100 --size 30 --max-generations 20000"),
    ("N 40, S 25, 20,000 generations", "--numbers 40 --size 25 --max-generations 20000"),
    ("start values, 50 runs", "--runs 50"),
]


def seconds(args):
    start = time.perf_counter()
    subprocess.run([trace, "--summary", *args], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


print(f"{'case':34} {'drawn':>9} {'undrawn':>9} {'ratio':>7}")
for name, args in cases:
    drawn, bare = [], []
    for _ in range(rounds):
        drawn.append(seconds(args.split()))
        bare.append(seconds(args.split() + ["--no-draw"]))
    print(f"{name:34} {min(drawn):8.3f}s {min(bare):8.3f}s {min(drawn) / min(bare):6.2f}x")
