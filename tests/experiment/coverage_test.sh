#!/usr/bin/env bash
# The ERT's interval and the comparisons' effects: recomputed independently
# from runs.csv for censored and uncensored settings, and their coverage
# measured on a small pool of real runs (the table is printed, for reading;
# only a failed run fails).
set -u
experiment="$1"
coverage="$2"
source "$(dirname "$0")/../shell_lib.sh"
check="$(dirname "$0")/ert_interval_check.py"

# Few and many runs, none, some and all unfinished, and the one-run case.
"$experiment" --out "$work/mixed" --numbers 18,26 --mutate 0:6:3 --repeat 12 --max-generations 1500 \
  --seed 2 >/dev/null 2>"$work/err" || fail "mixed experiment: $(cat "$work/err")"
python3 "$check" "$work/mixed" >"$work/out" || fail "the ERT intervals differ: $(grep DIFFERS "$work/out")"
grep -q -E "recomputed \[[0-9.]+, inf\]" "$work/out" || fail "no setting without a finished run was checked"
"$experiment" --out "$work/one" --numbers 14 --repeat 1 >/dev/null 2>&1 || fail "one-run experiment"
python3 "$check" "$work/one" >/dev/null || fail "the one-run interval differs"

# comparison.csv's effects, recomputed with Debian's scipy (whatever python3
# is on PATH): against the reference, every pair (two settings without a
# finished run give no ratio), and Holm over the whole experiment.
python=/usr/bin/python3
effects="$(dirname "$0")/effects_check.py"
"$python" "$effects" "$work/mixed" >"$work/out" || fail "the effects differ: $(grep DIFFERS "$work/out")"
"$experiment" --out "$work/pairs" --numbers 18,26 --mutate 0:9:3 --repeat 12 --max-generations 1200 \
  --seed 2 --compare all --holm experiment >/dev/null 2>"$work/err" || fail "pairs: $(cat "$work/err")"
"$python" "$effects" "$work/pairs" >"$work/out" || fail "the effects of all pairs differ: $(grep DIFFERS "$work/out")"
grep -q "ratio none" "$work/out" || fail "no pair without a finished run was checked"
grep -q "ratio inf" "$work/out" || fail "no infinite ratio was checked"

# Across budgets and problems: budgets.csv, auc.csv and, after a significant
# Friedman test (M 50 is last on every problem), the post-hoc comparisons.
across="$(dirname "$0")/across_check.py"
"$experiment" --out "$work/across" --numbers 14:22:2 --mutate 0,3,50 --repeat 6 --seed 1 \
  --max-generations 2000 >/dev/null 2>"$work/err" || fail "across: $(cat "$work/err")"
"$python" "$across" "$work/across" >"$work/out" || fail "across problems: $(grep DIFFERS "$work/out")"
grep -q ", 3 post-hoc rows" "$work/out" || fail "no post-hoc comparison was checked: $(cat "$work/out")"
"$python" "$across" "$work/mixed" >"$work/out" || fail "across problems, censored: $(grep DIFFERS "$work/out")"

"$experiment" --out "$work/pool" --numbers 22 --mutate 1,3 --repeat 2000 --max-generations 1000000 \
  >/dev/null 2>"$work/err" || fail "pool: $(cat "$work/err")"
"$coverage" "$work/pool" 300 300 40 >"$work/table" 2>"$work/err" || fail "coverage: $(cat "$work/err")"
cat "$work/table"
# Twelve tables of the folder's runs (the success rate, the median, the ERT
# by five methods, A12, the ratio by four) and two of A12 where its variance
# is often 0, four rows each.
[ "$(grep -c '^ *[0-9]* |' "$work/table")" -eq 56 ] || fail "the coverage tables are not whole"
finish "ERT interval, effects and their coverage"
