#!/usr/bin/env python3
"""An experiment of the window's search alone writes the files it always
wrote: the stored folder (tests/experiment/ea_alone, made by 1.8.0 before
other algorithms came) against a run of the same arguments now, every result
file byte for byte, with only the program's version and the measured seconds
left out."""

import csv
import io
import pathlib
import subprocess
import sys
import tempfile

ARGS = ["--numbers", "12,16", "--variation", "2,10", "--mutate", "0,5", "--repeat", "6",
        "--max-generations", "400", "--seed", "5", "--compare", "all", "--jobs", "3"]
FILES = ["runs.csv", "summary.csv", "comparison.csv", "targets.csv", "history.csv",
         "omnibus.csv", "budgets.csv", "auc.csv", "ranking.csv", "friedman.csv", "posthoc.csv",
         "experiment.json"]
MEASURED = {"seconds", "seconds_median"}


def normalized(path: pathlib.Path) -> str:
    text = path.read_text()
    if path.suffix == ".json":
        return "\n".join(l for l in text.split("\n") if not l.startswith('  "version": '))
    rows = list(csv.reader(io.StringIO(text)))
    measured = [i for i, name in enumerate(rows[0]) if name in MEASURED]
    for row in rows[1:]:
        for i in measured:
            row[i] = "-"
    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    return out.getvalue()


def main() -> int:
    experiment, stored = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "now"
        subprocess.run([experiment, "--out", str(out), *ARGS], check=True,
                       stdout=subprocess.DEVNULL)
        wrong = [f for f in FILES if normalized(out / f) != normalized(stored / f)]
        extra = sorted({p.name for p in out.iterdir()} - set(FILES) -
                       {"checksums.csv", "journal.csv", ".lock"})
    if wrong or extra:
        print("differs from the stored folder:", ", ".join(wrong + extra), file=sys.stderr)
        return 1
    print(f"{len(FILES)} files as stored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
