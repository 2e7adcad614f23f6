#!/usr/bin/env bash
# rechtecke-experiment tune as a user runs it: irace with a small budget on
# two problems ends, its elites lie within their ranges, and their
# confirmation wrote its comparison and printed it; the least budget is
# irace's own; the target runner's cost is the experiment's figure for the
# same configuration and start state, finished and censored; a tuning
# killed during irace and one killed during its confirmation, started
# again, end as an unbroken one; bad input is refused with a message.
set -u
experiment="$1"
source "$(dirname "$0")/../shell_lib.sh"
cd "$work" || exit 1

problems=(--numbers 20,22 --size 30)
algorithms=(--algorithm ea,climb,anneal:end=1)
common=("${problems[@]}" "${algorithms[@]}" --max-evaluations 20000 --repeat 10)

# Kills the process group of a tuning started with setsid once `ready`
# (a command) holds, or fails when it ended first.
kill_when() {
  local pid=$1 ready=$2 what=$3
  for _ in $(seq 600); do
    if eval "$ready"; then
      kill -TERM -- "-$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  fail "the tuning ended before $what"
}

# The result files of a confirmation, the seconds left out, into one text.
results() {
  local dir=$1 file
  for file in comparison.csv omnibus.csv budgets.csv targets.csv history.csv auc.csv \
    ranking.csv friedman.csv posthoc.csv experiment.json runs.csv summary.csv; do
    echo "== $file"
    python3 - "$dir/$file" <<'PY'
import csv, sys
if not sys.argv[1].endswith(".csv"):
    print(open(sys.argv[1]).read(), end="")
else:
    rows = list(csv.reader(open(sys.argv[1])))
    keep = [i for i, name in enumerate(rows[0]) if "seconds" not in name]
    for row in rows:
        print(",".join(row[i] for i in keep if i < len(row)))
PY
  done
}

# --- the whole tuning, unbroken
start=$(date +%s)
"$experiment" tune "${common[@]}" --budget 300 --jobs 4 --out whole >whole.out 2>whole.err ||
  fail "the tuning failed: $(cat whole.err)"
echo "a tuning of 300 runs and its confirmation: $(($(date +%s) - start)) s"
cat whole.out
[ -s whole/irace/irace.Rdata ] || fail "irace kept no log file"
grep -q "Best configurations" whole/irace/irace.log || fail "irace's log is not kept"
elites=$(sed -n 's/^  [0-9]*\. //p' whole.out)
[ -n "$elites" ] || fail "no elite printed"
while read -r elite; do
  python3 - "$elite" <<'PY' || fail "elite $elite lies outside its ranges"
import sys
name, *parts = sys.argv[1].split(":")
ranges = {"variation": (1, 100), "mutate": (0, 50), "start": (2, 10000000),
          "halving": (1, 100000000), "end": (1, 1)}
assert name in ("ea", "climb", "anneal"), name
for part in parts:
    key, value = part.split("=")
    lo, hi = ranges[key]
    assert lo <= int(value) <= hi, part
PY
done <<<"$elites"
[ -s whole/confirm/comparison.csv ] || fail "the confirmation wrote no comparison"
rows=$(($(wc -l <whole/confirm/comparison.csv) - 1))
configurations=$(python3 -c "import json; print(len(json.load(open('whole/confirm/experiment.json'))['algorithms']))")
[ "$rows" -eq $((2 * (configurations - 1))) ] ||
  fail "comparison.csv has $rows rows for $configurations configurations on 2 problems"
grep -q '"reference": {"algorithm": "ea:variation=10:mutate=1"' whole/confirm/experiment.json ||
  fail "the confirmation does not compare with the default"
[ "$(grep -c ', ratio .* \[.*\], A12 .*, p ' whole.out)" -eq "$rows" ] ||
  fail "the comparison is not printed row by row"
# No start state of the confirmation is one that irace gave.
python3 - whole/irace/seeds.txt whole/confirm/runs.csv <<'PY' || fail "the confirmation reuses irace's seeds"
import csv, sys
irace = set(open(sys.argv[1]).read().split())
ours = {row["seed"] for row in csv.DictReader(open(sys.argv[2]))}
assert irace and not irace & ours, irace & ours
PY

# --- the least budget is irace's own: irace refuses one run less
least=$("$experiment" tune "${common[@]}" --budget 10 --out small 2>&1 >/dev/null |
  sed -n 's/.*irace needs at least \([0-9]*\) runs.*/\1/p')
[ "$least" = 180 ] || fail "the least budget of five parameters is '$least'"
(cd whole/irace && Rscript --vanilla --slave -e 'library(irace);irace.cmdline()' \
  --scenario scenario.txt --max-experiments $((least - 1)) >../../least.out 2>&1) &&
  fail "irace took $((least - 1)) runs"
grep -q "at least '$least'" least.out || fail "irace asks for another least: $(tail -2 least.out)"
[ -e small ] && fail "a refused tuning made its folder"

# --- the target runner costs what the experiment measures
runner=whole/irace/target-runner
trace=$(dirname "$experiment")/../trace/rechtecke-trace
while read -r item instance budget; do
  n=${instance%:*} s=${instance#*:}
  "$experiment" --out "cost-$item-$n" --numbers "$n" --size "$s" --algorithm "$item" \
    --max-evaluations "$budget" --repeat 1 --seed 12345 >/dev/null 2>&1 ||
    fail "the experiment of $item failed"
  IFS=, read -r evaluations finished <<<"$(python3 -c "
import csv, sys
row = next(csv.DictReader(open('cost-$item-$n/runs.csv')))
print(row['evaluations'] + ',' + row['finished'])")"
  algorithm=${item%%:variation=*}
  moves=${item#"$algorithm"}
  moves=${moves#:variation=}
  IFS=: read -ra parts <<<"$algorithm"
  args=(--algorithm "${parts[0]}")
  for part in "${parts[@]:1}"; do args+=(":$part"); done
  [ -n "$moves" ] && args+=(--variation "${moves%%:*}" --mutate "${moves#*:mutate=}")
  cost=$(RECHTECKE_TRACE=$trace RECHTECKE_BUDGET=$budget "$runner" 1 1 12345 "$instance" "${args[@]}")
  if [ "$finished" = 1 ]; then
    expected=$evaluations
  else
    expected=$((10 * budget))
  fi
  [ "$cost" = "$expected" ] ||
    fail "$item on $instance: the runner costs $cost, the experiment says $evaluations (finished $finished)"
done <<CASES
climb:variation=30:mutate=20 20:30 20000
ea:variation=2:mutate=2 20:30 20000
anneal:start=40:end=1:variation=5:mutate=3 22:30 50000
climb:variation=10:mutate=1 26:30 300
random 20:30 500
CASES

# --- killed during irace, started again: the same elites and files
setsid "$experiment" tune "${common[@]}" --budget 300 --jobs 4 --out broken >/dev/null 2>&1 &
kill_when $! "grep -q 'Iteration 2' broken/irace/irace.log 2>/dev/null" "its second iteration"
[ -e broken/irace/elites.txt ] && fail "irace ended before it was killed"
"$experiment" tune "${common[@]}" --budget 300 --jobs 4 --out broken >broken.out 2>broken.err ||
  fail "the resumed tuning failed: $(cat broken.err)"
grep -q "Resuming from file" broken/irace/irace.log || fail "irace did not resume"
diff <(sed 's/whole/DIR/g' whole.out) <(sed 's/broken/DIR/g' broken.out) ||
  fail "a tuning resumed during irace prints another result"
diff <(results whole/confirm) <(results broken/confirm) >/dev/null ||
  fail "a tuning resumed during irace confirms otherwise"

# --- killed during the confirmation, started again (one job at a time first)
setsid "$experiment" tune "${common[@]}" --budget 300 --jobs 1 --out late >/dev/null 2>&1 &
kill_when $! "[ \"\$({ wc -l <late/confirm/journal.csv; } 2>/dev/null || echo 0)\" -gt 20 ]" \
  "its confirmation was half done"
[ -e late/confirm/summary.csv ] && fail "the confirmation ended before it was killed"
"$experiment" tune "${common[@]}" --budget 300 --jobs 4 --out late >late.out 2>late.err ||
  fail "the tuning resumed in its confirmation failed: $(cat late.err)"
diff <(sed 's/whole/DIR/g' whole.out) <(sed 's/late/DIR/g' late.out) ||
  fail "a tuning resumed during its confirmation prints another result"
diff <(results whole/confirm) <(results late/confirm) ||
  fail "a tuning resumed during its confirmation confirms otherwise"

# --- refusals
mkdir -p foreign && touch foreign/notes.txt
no_r=$(mktemp -d)
ln -s "$(command -v dirname)" "$no_r/dirname"
while IFS='|' read -r expect args; do
  # shellcheck disable=SC2086
  "$experiment" tune $args >out 2>err && fail "'$args' was not refused"
  [ $? -eq 2 ] || fail "'$args' did not exit with 2: $(cat err)"
  grep -qF -- "$expect" err || fail "'$args': $(cat err)"
done <<CASES
--budget: missing|--numbers 20 --size 30 --out x1
--numbers: expected values from 1 to 100, got 101|--numbers 101 --size 30 --budget 500 --out x2
--size: expected values from 0 to 100, got 101|--numbers 20 --size 101 --budget 500 --out x3
anneal is listed twice|--numbers 20 --size 30 --algorithm anneal,anneal:end=0 --budget 500 --out x4
holds files but no tuning|--numbers 20 --size 30 --budget 500 --out foreign
holds another tuning|--numbers 20 --size 30 --budget 400 --out whole
--budget: irace needs at least 96 runs|--numbers 20 --size 30 --budget 95 --out x5
CASES
for missing in R irace; do
  if [ $missing = R ]; then
    PATH=$no_r "$experiment" tune --numbers 20 --size 30 --budget 500 --out x6 >out 2>err
  else
    R_LIBS_SITE=/nonexistent "$experiment" tune --numbers 20 --size 30 --budget 500 --out x6 >out 2>err
  fi
  [ $? -eq 2 ] || fail "$missing missing: no refusal: $(cat err)"
  grep -q "install it with apt-get install r-cran-irace" err || fail "$missing missing: $(cat err)"
done
rm -rf "$no_r"
for dir in x1 x2 x3 x4 x5 x6; do [ -e "$dir" ] && fail "the refused tuning made $dir"; done
[ "$(ls foreign)" = notes.txt ] || fail "a refused tuning wrote into a foreign folder"
finish "tuning"
