#!/usr/bin/env bash
# The irace recipe as a user runs it: examples/irace copied into a folder of
# its own, Debian's irace racing the window's search, the climber and
# annealing on three problems with a small budget, its elites printed and
# its recovery file kept; each elite's command line run again through the
# target runner gives a cost; a problem that is not N:S and a parameter out
# of its range are refused with a message, and irace reports the failure.
set -u
irace="$1"
trace_dir="$2"
recipe="$3"
source "$(dirname "$0")/../shell_lib.sh"
export PATH="$trace_dir:$PATH"

cp -r "$recipe" "$work/tune"
cd "$work/tune" || exit 1
start=$(date +%s)
"$irace" --scenario scenario.txt --max-experiments 200 --parallel 4 --seed 1 >irace.out 2>&1 ||
  fail "irace failed: $(tail -5 irace.out)"
echo "irace with 200 runs: $(($(date +%s) - start)) s"
[ -s irace.Rdata ] || fail "irace kept no recovery file"
sed -n '/^# Best configurations as commandlines/,/^$/p' irace.out >elites
[ "$(grep -c -- '--algorithm' elites)" -ge 1 ] || fail "no elite printed: $(tail -5 irace.out)"
cat elites
while read -r id command; do
  case "$id" in '#'* | '') continue ;; esac
  # shellcheck disable=SC2086
  cost=$(./target-runner "$id" 1 7 22:30 $command) || fail "elite $id: $cost"
  [[ $cost =~ ^[0-9]+$ ]] || fail "elite $id costs '$cost'"
done <elites

# Budget and penalty: a run that cannot reach the target costs ten budgets.
cost=$(RECHTECKE_BUDGET=30 ./target-runner 1 1 7 26:30 --algorithm climb --variation 10 --mutate 1)
[ "$cost" = 300 ] || fail "an unfinished run costs $cost, not 10 x 30"
cost=$(./target-runner 1 1 7 20:30 --algorithm ea --variation 2 --mutate 2)
evaluations=$(rechtecke-trace --numbers 20 --size 30 --seed 7 --variation 2 --mutate 2 --summary | tail -1 | cut -d, -f2)
[ "$cost" = $((evaluations * 10)) ] || fail "ea costs $cost, its trace $evaluations generations"

while read -r expect args; do
  # shellcheck disable=SC2086
  ./target-runner 1 1 7 $args >out 2>err && fail "'$args' was not refused"
  grep -q -- "$expect" err || fail "'$args': $(cat err)"
done <<CASES
N:S 20;x --algorithm climb
N:S ../20:30 --algorithm climb
--variation 20:30 --algorithm climb --variation 0
unknown 20:30 --speed 3
algorithm 20:30 --algorithm sa
CASES
printf '20:30\n' >instances.txt
sed -i 's/^algorithm .*/algorithm "--algorithm " c (ea, climb, nonsense)/' parameters.txt
"$irace" --scenario scenario.txt --max-experiments 200 >irace.out 2>&1 && fail "irace went on past a failed run"
grep -q "target-runner" irace.out || fail "irace does not name the failed run"
finish "tuning with irace"
