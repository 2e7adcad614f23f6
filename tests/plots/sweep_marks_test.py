#!/usr/bin/env python3
"""The sweep's marks say what comparison.csv's test said: an experiment whose
settings the test finds faster, slower and alike, and one where the ERT
points the other way (N 22, M 0 to 10, 500 runs each, seed 7), plotted;
every ERT mark of sweep.svg decoded from its shape and fill and compared with
the verdict that A12, Holm's p and the ERT ratio give in comparison.csv.

usage: sweep_marks_test.py EXPERIMENT_TOOL
"""
import csv
import re
import subprocess
import sys
import tempfile

ERT_COLOUR = "#0072b2"


def decode(svg):
    """The ERT marks of the chart, left to right: reference, alike, fewer,
    more or opposite. The legend's marks stand in one column right of the
    chart, within a few pixels of each other (their sizes differ): they are
    left out."""
    marks = []
    pattern = re.compile(
        r'<g fill="([^"]+)"[^>]*?stroke="' + ERT_COLOUR + r'"[^>]*?'
        r'transform="matrix\(1,0,0,1,([-\d.e]+),([-\d.e]+)\)"[^>]*>\s*<(path|ellipse|circle)([^>]*)>')
    for fill, x, _, element, body in pattern.findall(svg):
        if element in ("ellipse", "circle"):
            kind = "alike" if fill.lower() == "#ffffff" else "reference"
        else:
            corners = body.count(" L")
            kind = {4: "fewer", 5: "more", 10: "opposite"}.get(corners, f"{corners} corners")
        marks.append((round(float(x)), kind))
    legend = max(x for x, _ in marks) - 8
    return [kind for x, kind in sorted(marks) if x < legend]


def verdict(row):
    if float(row["p_holm"]) >= 0.05:
        return "alike"
    fewer = float(row["a12"]) < 0.5
    ratio = float(row["ert_ratio"])
    if (fewer and ratio > 1) or (not fewer and ratio < 1):
        return "opposite"
    return "fewer" if fewer else "more"


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        out = f"{work}/sweep"
        subprocess.run([tool, "--out", out, "--numbers", "22", "--mutate", "0:10", "--repeat",
                        "500", "--seed", "7", "--plot", "--jobs", "4"], check=True,
                       stderr=subprocess.DEVNULL)
        with open(f"{out}/comparison.csv", encoding="ascii") as f:
            rows = {int(r["mutate"]): verdict(r) for r in csv.DictReader(f)}
        expected = ["reference"] + [rows[m] for m in range(1, 11)]
        with open(f"{out}/sweep.svg", encoding="utf-8") as f:
            found = decode(f.read())
    print("the test:  " + " ".join(expected))
    print("the marks: " + " ".join(found))
    failed = found != expected
    kinds = set(expected)
    if kinds != {"reference", "alike", "fewer", "more", "opposite"}:
        print(f"FAIL: the experiment no longer shows every verdict: {sorted(kinds)}")
        failed = True
    print("FAIL: the sweep's marks differ from the test" if failed else
          "the sweep's marks: all checks passed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
