#!/usr/bin/env bash
# Experiments of several algorithms as a user makes them: three algorithms on
# two problems, their summary, comparisons, budgets, areas and IOHprofiler
# export recomputed by the independent checks; the same files for any number
# of jobs and for two shards merged, pagmo's algorithms included where the
# tools have them; a run of the experiment equal to rechtecke-trace
# --algorithm of the same seed.
set -u
experiment="$1"
trace="$2"
source "$(dirname "$0")/../shell_lib.sh"
here="$(dirname "$0")"
python=/usr/bin/python3

# Every column of two folders' files but the measured seconds.
same_files() {
  for f in runs history summary comparison targets budgets auc omnibus ranking friedman posthoc; do
    [ -e "$1/$f.csv" ] || continue
    "$python" - "$1/$f.csv" "$2/$f.csv" <<'PY' || fail "$3: $f.csv differs"
import csv, sys
def rows(path):
    with open(path) as f:
        return [{k: v for k, v in r.items() if not k.startswith("seconds")} for r in csv.DictReader(f)]
sys.exit(rows(sys.argv[1]) != rows(sys.argv[2]))
PY
  done
}

args=(--numbers 16,22 --algorithm ea,random,anneal:start=100 --mutate 1,4 --repeat 8
  --max-evaluations 30000 --seed 9)
"$experiment" --out "$work/three" "${args[@]}" >/dev/null 2>"$work/err" || fail "three algorithms: $(cat "$work/err")"
head -1 "$work/three/summary.csv" | grep -q '^algorithm,numbers,size,variation,mutate,runs,finished,evaluations_median,' ||
  fail "summary.csv does not name the algorithm and the evaluations: $(head -1 "$work/three/summary.csv")"
# ea and anneal at M 1 and 4, random once: five settings a problem.
[ "$(($(wc -l <"$work/three/summary.csv") - 1))" -eq 10 ] || fail "not five settings on each of two problems"
grep -q '^random,16,30,,,' "$work/three/summary.csv" || fail "random search has a V or an M"
for check in ert_interval_check effects_check across_check; do
  "$python" "$here/$check.py" "$work/three" >"$work/out" || fail "$check: $(grep DIFFERS "$work/out" | head -3)"
done
"$experiment" export --format iohprofiler --out "$work/ioh" --zip "$work/three" 2>"$work/err" || fail "export: $(cat "$work/err")"
"$python" "$here/iohprofiler_check.py" "$work/ioh" "$work/three" "$work/ioh.zip" >"$work/out" ||
  fail "the export does not read back: $(grep -i differ "$work/out" | head -3)"
grep -q '"name": "rechtecke_anneal_start100_end1_halving10000_V10_M4"' "$work"/ioh/*.json ||
  fail "the export does not name annealing with its parameters"

# A run of the experiment is rechtecke-trace's run of the same seed.
row=$(grep '^anneal' "$work/three/runs.csv" | sed -n 3p)
IFS=, read -r _ _ numbers _ _ mutate _ seed evaluations best _ _ <<<"$row"
got=$("$trace" --algorithm anneal:start=100 --numbers "$numbers" --mutate "$mutate" --seed "$seed" \
  --max-evaluations 30000 --summary | tail -1 | cut -d, -f2,3)
[ "$got" = "$evaluations,$best" ] || fail "trace gives $got, the experiment $evaluations,$best"

# Jobs and shards change nothing; pagmo's algorithms where the tools have them.
list=ea,climb,anneal
"$experiment" --help | grep -q '  cmaes:' && list=$list,cmaes,de,simulated_annealing
args=(--numbers 18 --algorithm "$list" --repeat 6 --max-evaluations 8000 --seed 4)
"$experiment" --out "$work/j1" "${args[@]}" --jobs 1 >/dev/null 2>&1 || fail "jobs 1"
"$experiment" --out "$work/j4" "${args[@]}" --jobs 4 >/dev/null 2>&1 || fail "jobs 4"
"$experiment" --out "$work/s0" "${args[@]}" --shard 0/2 >/dev/null 2>&1 || fail "shard 0/2"
"$experiment" --out "$work/s1" "${args[@]}" --shard 1/2 >/dev/null 2>&1 || fail "shard 1/2"
"$experiment" merge --out "$work/merged" "$work/s0" "$work/s1" >/dev/null 2>&1 || fail "merge"
same_files "$work/j1" "$work/j4" "4 jobs against 1"
same_files "$work/j1" "$work/merged" "two shards merged against 1 job"
echo "algorithms $list: the same runs for 1 and 4 jobs and two shards merged"
finish "experiments of several algorithms"
