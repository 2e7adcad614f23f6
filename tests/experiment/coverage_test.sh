#!/usr/bin/env bash
# The ERT's interval: recomputed independently from runs.csv for censored and
# uncensored settings, and its coverage measured on a small pool of real runs
# (the table is printed, for reading; only a failed run fails).
set -u
experiment="$1"
coverage="$2"
source "$(dirname "$0")/../shell_lib.sh"
check="$(dirname "$0")/ert_interval_check.py"

# Few and many runs, none, some and all unfinished, and the one-run case.
"$experiment" --out "$work/mixed" --numbers 18,26 --mutate 0:6:3 --repeat 12 --max-generations 1500 \
  --seed 2 >/dev/null 2>"$work/err" || fail "mixed experiment: $(cat "$work/err")"
python3 "$check" "$work/mixed" >"$work/out" || fail "the ERT intervals differ: $(grep DIFFERS "$work/out")"
grep -q "recomputed \[inf, inf\]" "$work/out" || fail "no setting without a finished run was checked"
"$experiment" --out "$work/one" --numbers 14 --repeat 1 >/dev/null 2>&1 || fail "one-run experiment"
python3 "$check" "$work/one" >/dev/null || fail "the one-run interval differs"

"$experiment" --out "$work/pool" --numbers 22 --mutate 3 --repeat 2000 --max-generations 1000000 \
  >/dev/null 2>"$work/err" || fail "pool: $(cat "$work/err")"
"$coverage" "$work/pool" 300 300 >"$work/table" 2>"$work/err" || fail "coverage: $(cat "$work/err")"
cat "$work/table"
[ "$(grep -c '^ *[0-9]* |' "$work/table")" -eq 8 ] || fail "the coverage tables are not whole"
finish "ERT interval and its coverage"
