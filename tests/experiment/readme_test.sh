#!/usr/bin/env bash
# The README's worked examples: their tables and conclusions are what
# readme_figures.py writes from the folders in docs/results, and those
# folders are what this build makes (the N 22 example's seed 0 made again
# and compared, all but the seconds).
set -u
experiment="$1"
source "$(dirname "$0")/../shell_lib.sh"
root="$(cd "$(dirname "$0")/../.." && pwd)"
python=/usr/bin/python3  # Debian's, whatever python3 is on PATH

"$python" "$root/tests/experiment/readme_figures.py" "$root/docs/results" "$root/README.md" --check \
  >"$work/out" || fail "the README's figures differ from docs/results: $(head -5 "$work/out")"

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
finish "the README's figures"
