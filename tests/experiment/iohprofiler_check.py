#!/usr/bin/env python3
"""Reads an IOHprofiler export as IOHanalyzer does (R/readFiles.R: the JSON
files anywhere under the folder, each scenario's .dat relative to its JSON,
a line whose first field has no digit starting a run) and checks it against
the experiment's own summary.csv: per setting, the ERT to the target 100 by
IOHanalyzer's definition (the runs' evaluations to the target, or their
whole 'evals' when they never reached it, summed and divided by the runs
that reached it) equals 10 x summary.csv's ert (in generations), or the ert
itself where the experiment counts evaluations, and the successes equal
'finished'. A setting's algorithm name is rechtecke_V<V>_M<M> in an
experiment of the window's search alone; otherwise rechtecke_ and the
algorithm as summary.csv names it, ':' read as '_' and '=' left out, then
_V<V>_M<M> where it has V and M. Prints one row per setting; exits 1 on any
difference.

usage: iohprofiler_check.py EXPORT_DIR EXPERIMENT_DIR [ZIP]
"""
import csv
import io
import json
import math
import os
import sys
import zipfile

TARGET = 100
PER_GENERATION = 10


def read_dat(text):
    runs, header = [], None
    for line in text.splitlines():
        fields = line.split(' ')
        if not any(c.isdigit() for c in fields[0]):
            header = fields
            runs.append([])
            continue
        row = dict(zip(header, fields))
        runs[-1].append((int(row['evaluations']), float(row['raw_y'])))
    return runs


def check(read, names, summary):
    failures = 0
    seen = 0
    for name in sorted(n for n in names if n.endswith('.json')):
        info = json.loads(read(name))
        assert info['attributes'] == ['evaluations', 'raw_y'], name
        assert info['maximization'] is False and info['version'] == '0.3.3', name
        size = info['function_id']
        algorithm = info['algorithm']['name']
        for scenario in info['scenarios']:
            numbers = scenario['dimension'] // 2
            path = os.path.join(os.path.dirname(name), scenario['path'])
            blocks = read_dat(read(path))
            runs = scenario['runs']
            if len(blocks) != len(runs):
                print(f'FAIL {name}: {len(blocks)} runs in the .dat, {len(runs)} in the JSON')
                failures += 1
                continue
            cost, successes = 0, 0
            for block, run in zip(blocks, runs):
                # Rows are improvements; an unfinished run ends at its evals.
                if block[-1][0] != run['evals']:
                    print(f'FAIL {path}: a run ends at {block[-1][0]}, its evals are {run["evals"]}')
                    failures += 1
                best = min(block, key=lambda r: (r[1], r[0]))
                if (best[0], best[1]) != (run['best']['evals'], run['best']['y']):
                    print(f'FAIL {path}: best {best} against the JSON {run["best"]}')
                    failures += 1
                hit = next((e for e, y in block if y <= TARGET), None)
                if hit is None:
                    cost += run['evals']
                else:
                    cost += hit
                    successes += 1
            ert = cost / successes if successes else math.inf
            row, per = summary[(numbers, size, algorithm)]
            expected = per * float(row['ert'])
            ok = successes == int(row['finished']) and (
                ert == expected or abs(ert - expected) <= 1e-9 * expected)
            print(f'{algorithm} N {numbers} S {size}: runs {len(runs)}, '
                  f'finished {successes}, ERT {ert:g} evaluations, summary.csv {row["ert"]} '
                  f'{"generations" if per > 1 else "evaluations"}{"" if ok else "  <- differs"}')
            failures += not ok
            seen += 1
    if seen != len(summary):
        print(f'FAIL: {seen} settings exported, summary.csv has {len(summary)}')
        failures += 1
    return failures


def main():
    export, experiment = sys.argv[1], sys.argv[2]
    with open(os.path.join(experiment, 'experiment.json')) as f:
        per = 1 if 'max_evaluations' in json.load(f) else PER_GENERATION
    summary = {}
    with open(os.path.join(experiment, 'summary.csv'), newline='') as f:
        for r in csv.DictReader(f):
            name = 'rechtecke'
            if 'algorithm' in r:
                name += '_' + r['algorithm'].replace(':', '_').replace('=', '')
            if r['variation']:
                name += f'_V{r["variation"]}_M{r["mutate"]}'
            summary[(int(r['numbers']), int(r['size']), name)] = (r, per)
    names = []
    for top, _, files in os.walk(export):
        names += [os.path.relpath(os.path.join(top, f), export) for f in files]

    def read(name):
        with open(os.path.join(export, name)) as f:
            return f.read()

    failures = check(read, names, summary)
    if len(sys.argv) > 3:
        with zipfile.ZipFile(sys.argv[3]) as archive:
            if archive.testzip() is not None:
                print('FAIL: the zip has a damaged entry')
                failures += 1
            inside = archive.namelist()
            if any('/' in n for n in inside if n.endswith('.json')):
                print('FAIL: a JSON file is not at the top of the zip')
                failures += 1
            wanted = sorted(n for n in names if not n.startswith('.'))
            if sorted(inside) != wanted:
                print(f'FAIL: the zip holds {sorted(inside)[:4]}..., the folder {wanted[:4]}...')
                failures += 1
            for n in wanted:
                if archive.read(n).decode() != read(n):
                    print(f'FAIL: {n} differs between the zip and the folder')
                    failures += 1
            failures += check(lambda n: archive.read(n).decode(), inside, summary)
    sys.exit(1 if failures else 0)


main()
