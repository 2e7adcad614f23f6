#!/usr/bin/env python3
"""Peak memory of rechtecke-experiment against the number of runs, and of
rechtecke-plot and merge against the size of what they read.

    bench/experiment_memory.py [EXPERIMENT] [ROUNDS] [PLOT]

Each shape runs 20,000 and 200,000 short runs (at most 20 generations each)
into a fresh folder, ROUNDS times (default 3), and prints the median peak
resident memory of the whole process and the ratio of the larger to the
smaller. Three shapes: two settings with many repetitions each (a setting's
outcomes are the most the results hold at once), twenty settings, and
one-run settings of 100 a problem over 200 and 2,000 problems (the results
hold one problem at a time). Last, the largest experiment the options allow
as a one-run shard with 1,000 targets.

Then rechtecke-plot (beside the experiment tool in a build, or PLOT) on
1,000 and 10,000 one-run settings and on 100,000 and 1,000,000 runs of 20
settings, and merge of 1,000 and 10,000 one-run shards: peak memory and
seconds (median of ROUNDS), and the ratios at ten times the work. The goal:
memory at most 2x and time at most 12x.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

tool = sys.argv[1] if len(sys.argv) > 1 else "build/tools/experiment/rechtecke-experiment"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
plot = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(tool))), "plot", "rechtecke-plot")
shapes = [
    ("2 settings", ["--numbers 1:2"] * 2, 10000, 100000),
    ("20 settings", ["--numbers 1:20"] * 2, 1000, 10000),
    ("problems", ["--numbers 1:20 --size 0:9 --variation 1:10 --mutate 0:9",
                  "--numbers 1:100 --size 0:19 --variation 1:10 --mutate 0:9"], 1, 1),
]
largest = ("--numbers 1:100 --size 0:99 --variation 1:100 --mutate 0:9 --repeat 1 "
           "--shard 0/10000000 --targets 0:999")


def measured(command, folder):
    """Peak KiB and seconds of one command, as GNU time reports them."""
    subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", folder + "/peak", *command],
                   stdout=subprocess.DEVNULL, check=True)
    with open(folder + "/peak", encoding="ascii") as peak:
        kib, seconds = peak.read().split()[-2:]
    return int(kib), float(seconds)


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


def median_pair(pairs):
    pairs = list(pairs)
    return statistics.median(p[0] for p in pairs), statistics.median(p[1] for p in pairs)


def row(name, label_small, label_large, small, large):
    (kib_s, sec_s), (kib_l, sec_l) = small, large
    print(f"{name:28} {label_small:>14}: {kib_s:9,.0f} KiB {sec_s:7.2f} s   "
          f"{label_large:>14}: {kib_l:9,.0f} KiB {sec_l:7.2f} s   "
          f"memory {kib_l / kib_s:4.2f}x, time {sec_l / max(sec_s, 0.01):5.1f}x")


def plotted(args):
    folder = tempfile.mkdtemp(prefix="rechtecke-plot-memory-")
    try:
        subprocess.run([tool, "--out", folder + "/x", "--max-generations", "20", *args],
                       stdout=subprocess.DEVNULL, check=True)
        return median_pair(measured([plot, folder + "/x"], folder) for _ in range(rounds))
    finally:
        shutil.rmtree(folder)


def merged(shards):
    folder = tempfile.mkdtemp(prefix="rechtecke-merge-memory-")
    try:
        # One-run settings of 100 a problem, a run a shard.
        args = ["--numbers", f"1:{shards // 100}", "--variation", "1:10", "--mutate", "0:9",
                "--repeat", "1", "--max-generations", "20", "--jobs", "1"]
        parts = []
        for i in range(shards):
            parts.append(f"{folder}/part{i}")
            subprocess.run([tool, "--out", parts[-1], *args, "--shard", f"{i}/{shards}"],
                           stdout=subprocess.DEVNULL, check=True)
        result = []
        for k in range(rounds):
            result.append(measured([tool, "merge", "--out", f"{folder}/m{k}", *parts], folder))
        return median_pair(result)
    finally:
        shutil.rmtree(folder)


print()
row("plot, one-run settings", "1,000", "10,000",
    plotted(["--numbers", "1:10", "--variation", "1:100", "--repeat", "1"]),
    plotted(["--numbers", "1:100", "--variation", "1:100", "--repeat", "1"]))
row("plot, 20 settings", "100,000 runs", "1,000,000 runs",
    plotted(["--numbers", "5", "--variation", "1:2", "--mutate", "0:9", "--repeat", "5000"]),
    plotted(["--numbers", "5", "--variation", "1:2", "--mutate", "0:9", "--repeat", "50000"]))
row("merge, one-run shards", "1,000", "10,000", merged(1000), merged(10000))
