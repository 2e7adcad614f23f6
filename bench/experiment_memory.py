#!/usr/bin/env python3
"""Peak memory of rechtecke-experiment against the number of runs.

    bench/experiment_memory.py [EXPERIMENT] [ROUNDS]

Each shape runs 20,000 and 200,000 short runs (at most 20 generations each)
into a fresh folder, ROUNDS times (default 3), and prints the median peak
resident memory of the whole process and the ratio of the larger to the
smaller. Three shapes: two settings with many repetitions each (a setting's
outcomes are the most the results hold at once), twenty settings, and
one-run settings of 100 a problem over 200 and 2,000 problems (the results
hold one problem at a time). Last, the largest experiment the options allow
as a one-run shard with 1,000 targets.
"""
import shutil
import statistics
import subprocess
import sys
import tempfile

tool = sys.argv[1] if len(sys.argv) > 1 else "build/tools/experiment/rechtecke-experiment"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
shapes = [
    ("2 settings", ["--numbers 1:2"] * 2, 10000, 100000),
    ("20 settings", ["--numbers 1:20"] * 2, 1000, 10000),
    ("problems", ["--numbers 1:20 --size 0:9 --variation 1:10 --mutate 0:9",
                  "--numbers 1:100 --size 0:19 --variation 1:10 --mutate 0:9"], 1, 1),
]
largest = ("--numbers 1:100 --size 0:99 --variation 1:100 --mutate 0:9 --repeat 1 "
           "--shard 0/10000000 --targets 0:999")


def peak_kib(args):
    folder = tempfile.mkdtemp(prefix="rechtecke-memory-")
    try:
        # GNU time reports the peak of the process it forks. A process forked
        # from this Python one would start out as large as Python, and its
        # peak would count that.
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", folder + "/peak", tool, "--out",
                        folder + "/x", "--max-generations", "20", *args],
                       stdout=subprocess.DEVNULL, check=True)
        with open(folder + "/peak", encoding="ascii") as peak:
            return int(peak.read().split()[-1])
    finally:
        shutil.rmtree(folder)


print(f"{'shape':12} {'20,000 runs':>12} {'200,000 runs':>13} {'ratio':>6}")
for name, (smaller, larger), small, large in shapes:
    few = statistics.median(peak_kib([*smaller.split(), "--repeat", str(small)])
                            for _ in range(rounds))
    many = statistics.median(peak_kib([*larger.split(), "--repeat", str(large)])
                             for _ in range(rounds))
    print(f"{name:12} {few:9,.0f} KiB {many:10,.0f} KiB {many / few:5.2f}×")
peak = statistics.median(peak_kib(largest.split()) for _ in range(rounds))
print(f"largest experiment, a one-run shard with 1,000 targets: {peak:,.0f} KiB")
