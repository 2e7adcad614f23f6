#!/usr/bin/env bash
# The manual's worked examples: their tables and conclusions are what
# readme_figures.py writes from the folders in docs/results, and those
# folders are what this build makes (the N 22 example's seed 0 made again
# and compared, all but the seconds).
set -u
experiment="$1"
source "$(dirname "$0")/../shell_lib.sh"
root="$(cd "$(dirname "$0")/../.." && pwd)"
python=/usr/bin/python3  # Debian's, whatever python3 is on PATH

"$python" "$root/tests/experiment/readme_figures.py" "$root/docs/results" \
  "$root/docs/experiments.md" "$root/docs/algorithms.md" --check \
  >"$work/out" || fail "the manual's figures differ from docs/results: $(head -5 "$work/out")"

args=$(
  "$python" - "$root/docs/results/n22-0/experiment.json" <<'PY'
import json, sys
e = json.load(open(sys.argv[1]))
print(f"--numbers {e['numbers'][0]} --mutate {e['mutate'][0]}:{e['mutate'][-1]} "
      f"--repeat {e['repeat']} --seed {e['seed']} --max-generations {e['max_generations']}")
PY
)
# shellcheck disable=SC2086
"$experiment" --out "$work/n22" $args --jobs 2 >/dev/null 2>"$work/err" || fail "the N 22 example: $(cat "$work/err")"
seconds=$(head -1 "$root/docs/results/n22-0/summary.csv" | tr ',' '\n' | grep -n '^seconds_median$' | cut -d: -f1)
for f in summary.csv comparison.csv experiment.json; do
  if [ "$f" = summary.csv ]; then
    cmp -s <(cut -d, -f"$seconds" --complement "$work/n22/$f") \
      <(cut -d, -f"$seconds" --complement "$root/docs/results/n22-0/$f") || fail "docs/results/n22-0/$f is not what this build makes"
  elif [ "$f" = experiment.json ]; then
    cmp -s <(grep -v '"version"' "$work/n22/$f") <(grep -v '"version"' "$root/docs/results/n22-0/$f") ||
      fail "docs/results/n22-0/$f differs"
  else
    cmp -s "$work/n22/$f" "$root/docs/results/n22-0/$f" || fail "docs/results/n22-0/$f is not what this build makes"
  fi
done
# The example across problems, made again: its files across problems.
"$experiment" --out "$work/across" --numbers 14:24:2 --mutate 0,3,10,25,50 --repeat 50 \
  --max-generations 5000 --jobs 2 >/dev/null 2>"$work/err" || fail "the example across problems: $(cat "$work/err")"
cmp -s <(grep -v '"version"' "$work/across/experiment.json") <(grep -v '"version"' "$root/docs/results/across/experiment.json") ||
  fail "docs/results/across/experiment.json is not this command's"
for f in auc.csv ranking.csv friedman.csv posthoc.csv; do
  cmp -s "$work/across/$f" "$root/docs/results/across/$f" || fail "docs/results/across/$f is not what this build makes"
done
# The tuning example, made again where irace is installed: irace's elites
# and the confirmation's files.
if Rscript --vanilla --slave -e 'quit(status = if (requireNamespace("irace", quietly = TRUE)) 0 else 3)' 2>/dev/null; then
  tuned="$root/docs/results/tuning"
  "$experiment" tune --numbers 20,22,26 --size 30 --budget 2000 --out "$work/tuning" --jobs 4 \
    >/dev/null 2>"$work/err" || fail "the tuning example: $(cat "$work/err")"
  cmp -s <(grep -v '"version"' "$work/tuning/tune.json") <(grep -v '"version"' "$tuned/tune.json") ||
    fail "docs/results/tuning/tune.json is not this command's"
  cmp -s "$work/tuning/irace/elites.txt" "$tuned/irace/elites.txt" ||
    fail "irace's elites are not docs/results/tuning's: $(cat "$work/tuning/irace/elites.txt")"
  cmp -s <(grep -v '"version"' "$work/tuning/confirm/experiment.json") \
    <(grep -v '"version"' "$tuned/confirm/experiment.json") || fail "the confirmation is another experiment"
  seconds=$(head -1 "$tuned/confirm/summary.csv" | tr ',' '\n' | grep -n '^seconds_median$' | cut -d: -f1)
  cmp -s <(cut -d, -f"$seconds" --complement "$work/tuning/confirm/summary.csv") \
    <(cut -d, -f"$seconds" --complement "$tuned/confirm/summary.csv") ||
    fail "docs/results/tuning/confirm/summary.csv is not what this build makes"
  cmp -s "$work/tuning/confirm/comparison.csv" "$tuned/confirm/comparison.csv" ||
    fail "docs/results/tuning/confirm/comparison.csv is not what this build makes"
else
  echo "the tuning example left out: irace is not installed (scripts/install-deps.sh --tune)"
fi
finish "the manual's figures"
