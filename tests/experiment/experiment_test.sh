#!/usr/bin/env bash
# rechtecke-experiment as a user meets it: runs equal the trace tool's, the
# same files for any number of jobs, for shards merged (by GNU parallel) and
# after a SIGKILL and a restart; bad input and foreign folders refused
# without touching anything; progress only on a terminal.
set -u
experiment="$1"
trace="$2"
plot="$3"
source "$(dirname "$0")/../shell_lib.sh"

source "$(dirname "$0")/../fingerprint.sh"
same() {  # same DIR_A DIR_B LABEL
  diff <(fingerprint "$1") <(fingerprint "$2") >"$work/diff" || fail "$3: files differ: $(head -5 "$work/diff")"
}

# 1. Every run equals a trace of its setting from its start state, and its
#    history holds exactly the trace's improvements: generation 1, every
#    generation whose total is below all before it, and the last.
small=(--numbers 5,12 --size 20 --variation 4,10 --mutate 0,3 --repeat 3 --seed 11)
"$experiment" --out "$work/small" "${small[@]}" --jobs 1 2>"$work/err" || fail "small experiment: $(cat "$work/err")"
[ "$(wc -l <"$work/small/runs.csv")" -eq 25 ] || fail "small experiment has $(wc -l <"$work/small/runs.csv") lines"
checked=0
while IFS=, read -r run n s v m seed generations total; do
  row=$("$trace" --numbers "$n" --size "$s" --variation "$v" --mutate "$m" --seed "$seed" --summary --no-draw |
    columns - generations best_total)
  [ "$row" = "$generations,$total" ] || fail "run $run: trace says $row, experiment $generations,$total"
  checked=$((checked + 1))
done < <(columns "$work/small/runs.csv" run numbers size variation mutate seed generations best_total)
[ "$checked" -eq 24 ] || fail "compared $checked runs"
# A longer run, traced row by row.
"$experiment" --out "$work/long1" --numbers 30 --size 25 --repeat 2 --seed 3 --jobs 1 ||
  fail "the experiment of two longer runs failed"
IFS=, read -r run n s v m seed < <(columns "$work/long1/runs.csv" run numbers size variation mutate seed | sed -n 2p)
"$trace" --numbers "$n" --size "$s" --variation "$v" --mutate "$m" --seed "$seed" --no-draw |
  columns - generation best_total | awk -F, 'NR == 1 || $2 < best {print; best = $2; printed = $1}
                                            {last = $0; lastg = $1}
                                            END {if (printed != lastg) print last}' >"$work/trace-run"
[ "$(wc -l <"$work/trace-run")" -ge 3 ] || fail "the traced run has too few improvements to compare"
columns "$work/long1/history.csv" run generation best_total |
  awk -F, -v r="$run" '$1 == r {print $2","$3}' >"$work/history-run"
diff -q "$work/trace-run" "$work/history-run" >/dev/null || fail "history of run $run differs from the trace"

# 1b. Plots: --plot runs rechtecke-plot from the build tree; rechtecke-plot
#     draws a merged folder later from its files alone; a copy of the tool
#     without rechtecke-plot beside it says so in one line and exits 0 with
#     the experiment's files written.
plots="ecdf.svg ecdf.png ecdf-100.svg ecdf-100.png convergence.svg convergence.png fixed-budget.svg fixed-budget.png sweep.svg sweep.png"
"$experiment" --out "$work/plotted" --numbers 8 --mutate 0:2 --repeat 3 --plot 2>"$work/err" ||
  fail "--plot: $(cat "$work/err")"
[ -s "$work/err" ] && fail "--plot wrote to stderr: $(cat "$work/err")"
for f in $plots; do [ -s "$work/plotted/$f" ] || fail "--plot drew no $f"; done
env -u XDG_RUNTIME_DIR "$plot" "$work/plotted" --out "$work/replotted" 2>"$work/err" ||
  fail "rechtecke-plot: $(cat "$work/err")"
[ -s "$work/err" ] && fail "rechtecke-plot wrote to stderr: $(cat "$work/err")"
for f in $plots; do [ -s "$work/replotted/$f" ] || fail "rechtecke-plot drew no $f"; done
mkdir "$work/lonely"
cp "$experiment" "$work/lonely/"
"$work/lonely/$(basename "$experiment")" --out "$work/unplotted" --numbers 8 --repeat 2 --plot 2>"$work/err"
code=$?
[ "$code" -eq 0 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "rechtecke-plot" "$work/err" ||
  fail "--plot without rechtecke-plot: exit $code, '$(cat "$work/err")'"
[ -s "$work/unplotted/summary.csv" ] && [ ! -e "$work/unplotted/ecdf.svg" ] ||
  fail "--plot without rechtecke-plot: the files are not as they should be"
# Across problems: ecdf-all with two or more, cd after a significant Friedman
# test (M 50 last on each of five problems); neither for one problem.
for f in ecdf-all cd; do [ -e "$work/plotted/$f.svg" ] && fail "one problem drew $f.svg"; done
"$experiment" --out "$work/ranked" --numbers 14:22:2 --mutate 0,3,50 --repeat 6 --seed 1 \
  --max-generations 2000 --plot 2>"$work/err" || fail "--plot of five problems: $(cat "$work/err")"
for f in ecdf-all.svg ecdf-all.png cd.svg cd.png fixed-budget.svg; do
  [ -s "$work/ranked/$f" ] || fail "five problems: no $f"
done
# --format: only the files asked for; a PDF is a vector PDF of one page.
"$plot" "$work/plotted" --out "$work/pdf" --format pdf 2>"$work/err" || fail "--format pdf: $(cat "$work/err")"
[ "$(find "$work/pdf" -type f | sed 's/.*\.//' | sort -u)" = pdf ] || fail "--format pdf drew other files"
for f in ecdf ecdf-100 convergence fixed-budget sweep; do
  pdfinfo "$work/pdf/$f.pdf" 2>/dev/null | grep -q "^Pages: *1$" || fail "$f.pdf is not a one-page PDF"
done
[ "$(pdfimages -list "$work/pdf/ecdf.pdf" | tail -n +3 | wc -l)" -eq 0 ] || fail "ecdf.pdf holds a picture, not vectors"
for args in "" "--bogus $work/plotted" "$work/plotted --targets 5:1" "$work/nothing-here" \
  "$work/plotted --format gif" "$work/plotted --format svg,svg" "$work/plotted --format svg,"; do
  # shellcheck disable=SC2086
  "$plot" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -ne 0 ] && [ "$(wc -l <"$work/err")" -eq 1 ] ||
    fail "rechtecke-plot '$args': exit $code, '$(cat "$work/err")'"
done

# 2. Two jobs give the same files as one.
"$experiment" --out "$work/jobs2" "${small[@]}" --jobs 2 || fail "jobs 2 failed"
same "$work/small" "$work/jobs2" "jobs 1 vs 2"

# 3. Three shards run by GNU parallel, merged, give the whole experiment.
parallel --will-cite "'$experiment' --out '$work/shard{}' ${small[*]} --shard {}/3 --jobs 1" ::: 0 1 2 ||
  fail "shards under GNU parallel failed"
"$experiment" merge --out "$work/merged" "$work/shard2" "$work/shard0" "$work/shard1" 2>"$work/err" ||
  fail "merge: $(cat "$work/err")"
same "$work/small" "$work/merged" "shards merged vs whole"
# The experiment's own command on the merged folder finds every run in its
# journal and makes none again.
before=$(md5sum <"$work/merged/journal.csv")
"$experiment" --out "$work/merged" "${small[@]}" --jobs 1 2>"$work/err" || fail "resuming the merged folder: $(cat "$work/err")"
[ "$before" = "$(md5sum <"$work/merged/journal.csv")" ] || fail "resuming the merged folder made runs again"
same "$work/small" "$work/merged" "merged and resumed vs whole"

# 4. SIGKILL half-way, a cut last journal line, a restart: the same files.
long=(--numbers 100 --size 30 --mutate 0:5 --repeat 2 --max-generations 6000 --jobs 2)
"$experiment" --out "$work/killed" "${long[@]}" &
pid=$!
for _ in $(seq 1200); do
  [ "$(cat "$work/killed/journal.csv" 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.05
done
kill -KILL "$pid"
wait "$pid" 2>/dev/null
lines=$(wc -l <"$work/killed/journal.csv")
((lines >= 2 && lines < 13)) || fail "after SIGKILL the journal holds $lines lines, wanted a header and some runs but not all"
[ -e "$work/killed/runs.csv" ] && fail "runs.csv written before the end"
printf '7,6000,8' >>"$work/killed/journal.csv"   # what a kill during a write leaves
"$experiment" --out "$work/killed" "${long[@]}" 2>"$work/err" || fail "restart: $(cat "$work/err")"
"$experiment" --out "$work/unbroken" "${long[@]}" || fail "unbroken run failed"
same "$work/unbroken" "$work/killed" "killed and restarted vs unbroken"
[ "$(wc -l <"$work/killed/journal.csv")" -eq 13 ] || fail "journal after restart: $(wc -l <"$work/killed/journal.csv") lines (a header and 12 runs wanted)"

# 5. Bad input: exit 2, one line naming the option, nothing on stdout, no folder.
while read -r expect args; do
  [ -z "$expect" ] && continue
  # shellcheck disable=SC2086
  "$experiment" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 2 ] || fail "'$args' exited $code, wanted 2"
  [ -s "$work/out" ] && fail "'$args' printed to stdout"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args' wrote $(wc -l <"$work/err") lines to stderr"
  grep -q -- "$expect" "$work/err" || fail "'$args': message does not name $expect: $(cat "$work/err")"
  [ -e "$work/bad" ] && { fail "'$args' created the folder"; rm -rf "$work/bad"; }
done <<CASES
--out --numbers 5
--numbers --out $work/bad --numbers 0
--numbers --out $work/bad --numbers 1:101
--size --out $work/bad --size 1,,2
--mutate --out $work/bad --mutate 1,2,1
--mutate --out $work/bad --mutate 0:10:0
--mutate --out $work/bad --mutate 5:1
--variation --out $work/bad --variation x
--repeat --out $work/bad --repeat 0
--repeat --out $work/bad --repeat 100001
--repeat --out $work/bad --repeat 010
--seed --out $work/bad --seed 0777
--numbers --out $work/bad --numbers 8,010
--jobs --out $work/bad --jobs 0
--jobs --out $work/bad --jobs 257
--seed --out $work/bad --seed 4294967296
--max-generations --out $work/bad --max-generations 0
--width --out $work/bad --width 60 --size 10,30
--shard --out $work/bad --shard 3/3
--shard --out $work/bad --shard 1
--shard --out $work/bad --shard a/b
--out --out --numbers 5
--bogus --out $work/bad --bogus
--reference --out $work/bad --mutate 0,3 --reference mutate=7
--reference --out $work/bad --reference speed=3
--reference --out $work/bad --reference mutate=01
--reference --out $work/bad --reference mutate=3,mutate=3
--reference --out $work/bad --mutate 0,3 --compare all --reference mutate=3
--compare --out $work/bad --compare some
--holm --out $work/bad --holm everything
--compare --out $work/bad --compare all --variation 1:6 --mutate 0:5
--algorithm --out $work/bad --algorithm ea,sa
--algorithm --out $work/bad --algorithm anneal:start=0
--algorithm --out $work/bad --algorithm anneal:heat=3
--algorithm --out $work/bad --algorithm climb,climb
--max-generations --out $work/bad --algorithm ea,climb --max-generations 500
--max-generations --out $work/bad --max-generations 50 --max-evaluations 500
--max-evaluations --out $work/bad --max-evaluations 9
--variation --out $work/bad --algorithm random --variation 1,2
--reference --out $work/bad --algorithm ea,climb --reference algorithm=anneal
--target --out $work/bad --target -1
CASES

# 6. Refusals that leave everything as it was.
before=$(cd "$work/small" && md5sum ./*)
"$experiment" --out "$work/small" --numbers 5 --repeat 2 >"$work/out" 2>"$work/err"
[ $? -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "a folder holding another experiment was not refused in one line"
[ "$before" = "$(cd "$work/small" && md5sum ./*)" ] || fail "the refused folder was touched"
cp -r "$work/shard1" "$work/shard1-copy"
"$experiment" --out "$work/foreign" --numbers 5 --repeat 3 --shard 1/3 2>/dev/null || fail "foreign shard run failed"
while read -r label dirs; do
  [ -z "$label" ] && continue
  # shellcheck disable=SC2086
  "$experiment" merge --out "$work/refused" $dirs >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 2 ] || fail "merge with $label exited $code, wanted 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "merge with $label: $(wc -l <"$work/err") stderr lines"
  [ -e "$work/refused" ] && { fail "merge with $label wrote output"; rm -rf "$work/refused"; }
done <<CASES
missing $work/shard0 $work/shard1
repeated $work/shard0 $work/shard1 $work/shard1-copy $work/shard2
foreign $work/shard0 $work/foreign $work/shard2
incomplete $work/shard0 $work/shard1 $work/killed
nothing $work/none
CASES
head -c -40 "$work/shard1/journal.csv" >"$work/cut" && cp "$work/cut" "$work/shard1/journal.csv"
"$experiment" merge --out "$work/refused" "$work/shard0" "$work/shard1" "$work/shard2" 2>"$work/err"
[ $? -eq 2 ] && grep -q incomplete "$work/err" || fail "a shard with a cut journal was merged: $(cat "$work/err")"

# 6b. Folders that are not the tool's, and shards that are not what they
# say: each refused with exit 2 in one line that says what is wrong, and
# nothing in them touched.
refuse() {  # LABEL EXPECTED-TEXT FOLDER-TO-CHECK COMMAND...
  local label="$1" expect="$2" folder="$3"
  shift 3
  local before
  before=$(cd "$folder" 2>/dev/null && find . -type f -exec md5sum {} + | sort)
  "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq 2 ] || fail "$label: exit $code, wanted 2 ($(cat "$work/err"))"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$label: $(wc -l <"$work/err") lines on stderr"
  grep -qF -- "$expect" "$work/err" || fail "$label: '$(cat "$work/err")' does not say '$expect'"
  [ "$before" = "$(cd "$folder" 2>/dev/null && find . -type f -exec md5sum {} + | sort)" ] ||
    fail "$label: '$folder' was touched"
  echo "$label: $(cat "$work/err")"
}
mkdir "$work/someone"
echo "their,own,numbers" >"$work/someone/summary.csv"
refuse "someone's summary.csv" "holds 'summary.csv' and no experiment of this tool" "$work/someone" \
  "$experiment" --out "$work/someone" --numbers 5 --repeat 2
mkdir "$work/notes"
echo "a note" >"$work/notes/notes.txt"
refuse "unrelated files" "holds 'notes.txt'" "$work/notes" \
  "$experiment" --out "$work/notes" --numbers 5 --repeat 2
# Shards and folders edited after the fact.
for i in 0 1 2; do
  "$experiment" --out "$work/m$i" --numbers 8 --repeat 2 --shard $i/3 --jobs 1 || fail "shard $i/3 failed"
done
"$experiment" --out "$work/m24" --numbers 24 --repeat 2 --shard 1/3 --jobs 1 || fail "the N 24 shard failed"
refuse "different numbers" "different numbers: [8] in '$work/m0', [24] in '$work/m24'" "$work/m0" \
  "$experiment" merge --out "$work/never" "$work/m0" "$work/m24" "$work/m2"
cp -r "$work/m1" "$work/m1-negative"
sed -i 's/"repeat": 2,/"repeat": -5,/' "$work/m1-negative/experiment.json"
refuse "a negative repeat" '"repeat": -5 is not from 1 to 100000' "$work/m1-negative" \
  "$experiment" merge --out "$work/never" "$work/m0" "$work/m1-negative" "$work/m2"
cp -r "$work/m1" "$work/m1-older"
sed -i 's/"version": "[^"]*"/"version": "1.1.0"/' "$work/m1-older/experiment.json"
refuse "another version" "another version (1.1.0, this is" "$work/m1-older" \
  "$experiment" merge --out "$work/never" "$work/m0" "$work/m1-older" "$work/m2"
"$experiment" --out "$work/whole8" --numbers 8 --repeat 2 --jobs 1 || fail "the whole N 8 run failed"
sed -i 's/"max_generations": 100000,/"max_generations": 99999,/' "$work/whole8/experiment.json"
refuse "an edited experiment.json" "journal.csv' is from another experiment (digest" "$work/whole8" \
  "$experiment" merge --out "$work/never" "$work/whole8"
[ -e "$work/never" ] && fail "a refused merge left '$work/merged'"

# 7. Comparisons stay within a problem (numbers and size): each setting with
#    the problem's reference, fixed before the runs (the first of the lists,
#    or --reference), or every pair with --compare all; Holm's correction
#    over each problem's comparisons alone.
holm_ok() {  # FILE [experiment]: p_holm recomputed from p_value within each problem, or over all
  local key=(-k1,2n -k3,3g)
  [ -n "${2:-}" ] && key=(-k3,3g)
  columns "$1" numbers size p_value p_holm | sort -t, "${key[@]}" | awk -F, -v whole="${2:-}" '
    function check(   i, adjusted, running) {
      running = 0
      for (i = 1; i <= n; i++) {
        adjusted = p[i] * (n - i + 1); if (adjusted > 1) adjusted = 1
        if (adjusted > running) running = adjusted
        if (running - holm[i] > 1e-12 || holm[i] - running > 1e-12) { print row[i] ": p_holm wanted " running; bad = 1 }
      }
      n = 0
    }
    whole == "" && $1","$2 != problem { check(); problem = $1","$2 }
    whole != "" && n == 0 { problem = "all" }
    { n++; p[n] = $3; holm[n] = $4; row[n] = $0 }
    END { check(); exit bad }'
}
problems=(--numbers 20,26 --size 25 --mutate 0,4,9 --repeat 8 --seed 5 --jobs 2)
"$experiment" --out "$work/problems" "${problems[@]}" || fail "the two-problem experiment failed"
"$experiment" --out "$work/ref4" "${problems[@]}" --reference mutate=4 || fail "--reference mutate=4 failed"
"$experiment" --out "$work/pairs" "${problems[@]}" --compare all || fail "--compare all failed"
for dir in problems ref4 pairs; do
  [ "$(head -1 "$work/$dir/comparison.csv")" = "numbers,size,variation,mutate,other_variation,other_mutate,p_value,p_holm,a12,indistinguishable,a12_low,a12_high,ert_ratio,ert_ratio_low,ert_ratio_high,power_a12_042" ] ||
    fail "$dir: comparison.csv header: $(head -1 "$work/$dir/comparison.csv")"
done
# Each problem's two other settings against its reference, never N 5 with N 12.
[ "$(columns "$work/problems/comparison.csv" numbers size mutate other_mutate | tr '\n' ' ')" = "20,25,4,0 20,25,9,0 26,25,4,0 26,25,9,0 " ] ||
  fail "comparisons against the first setting: $(cat "$work/problems/comparison.csv")"
[ "$(columns "$work/ref4/comparison.csv" numbers size mutate other_mutate | tr '\n' ' ')" = "20,25,0,4 20,25,9,4 26,25,0,4 26,25,9,4 " ] ||
  fail "comparisons against --reference mutate=4: $(cat "$work/ref4/comparison.csv")"
grep -q '"reference": {"variation": 10, "mutate": 4}' "$work/ref4/experiment.json" ||
  fail "experiment.json does not hold the reference: $(cat "$work/ref4/experiment.json")"
[ "$(columns "$work/pairs/comparison.csv" numbers size mutate other_mutate | tr '\n' ' ')" = "20,25,0,4 20,25,0,9 20,25,4,9 26,25,0,4 26,25,0,9 26,25,4,9 " ] ||
  fail "--compare all: $(cat "$work/pairs/comparison.csv")"
for dir in problems ref4 pairs; do
  holm_ok "$work/$dir/comparison.csv" >"$work/holm" || fail "$dir: Holm not per problem: $(head -3 "$work/holm")"
done
# --holm experiment: one family over both problems; the same p-values, the
# adjustment over all four comparisons, and the choice kept in experiment.json.
family=(--numbers 20,26 --size 25 --mutate 0,25,50 --repeat 12 --seed 5 --max-generations 3000)
"$experiment" --out "$work/holm-problem" "${family[@]}" >/dev/null || fail "the Holm family's experiment failed"
"$experiment" --out "$work/holm-all" "${family[@]}" --holm experiment >/dev/null || fail "--holm experiment failed"
holm_ok "$work/holm-all/comparison.csv" experiment >"$work/holm" ||
  fail "--holm experiment: Holm not over the experiment: $(head -3 "$work/holm")"
holm_ok "$work/holm-all/comparison.csv" >/dev/null && fail "--holm experiment adjusted per problem"
holm_ok "$work/holm-problem/comparison.csv" >/dev/null || fail "the default is not Holm per problem"
pairs_p=(numbers size variation mutate other_variation other_mutate p_value)
cmp -s <(columns "$work/holm-problem/comparison.csv" "${pairs_p[@]}") \
  <(columns "$work/holm-all/comparison.csv" "${pairs_p[@]}") ||
  fail "--holm experiment changed the p-values"
grep -q '"holm": "experiment"' "$work/holm-all/experiment.json" || fail "experiment.json does not hold --holm"
grep -q '"holm"' "$work/holm-problem/experiment.json" && fail "the default family is written into experiment.json"
refuse "another family" "a different experiment" "$work/holm-all" "$experiment" --out "$work/holm-all" "${family[@]}"
# Shards of --compare all merge into the same files as the whole.
for i in 0 1; do
  "$experiment" --out "$work/pairs-$i" "${problems[@]}" --compare all --shard $i/2 || fail "--compare all shard $i/2 failed"
done
"$experiment" merge --out "$work/pairs-merged" "$work/pairs-1" "$work/pairs-0" 2>"$work/err" ||
  fail "merging the --compare all shards: $(cat "$work/err")"
same "$work/pairs" "$work/pairs-merged" "--compare all: shards merged vs whole"
# The runs do not depend on the reference: the same runs, other comparisons.
runs=(run numbers size variation mutate repetition seed generations best_total finished)
cmp -s <(columns "$work/problems/runs.csv" "${runs[@]}") <(columns "$work/ref4/runs.csv" "${runs[@]}") ||
  fail "--reference changed the runs"
# A fixed reference is part of the experiment: another one is another experiment.
refuse "another reference" "a different experiment" "$work/ref4" \
  "$experiment" --out "$work/ref4" "${problems[@]}" --reference mutate=9
[ "$(wc -l <"$work/problems/omnibus.csv")" -eq 3 ] || fail "omnibus.csv: $(cat "$work/problems/omnibus.csv")"
[ "$(wc -l <"$work/problems/ranking.csv")" -eq 4 ] || fail "ranking.csv: $(cat "$work/problems/ranking.csv")"

# 8. Progress: a line updated in place on a terminal, nothing otherwise.
script -qec "'$experiment' --out '$work/tty' --numbers 20 --repeat 20 --jobs 2" /dev/null >"$work/tty.log" </dev/null
grep -q 'runs 20/20 · 2 jobs' "$work/tty.log" || fail "no progress line on a terminal: $(tr '\r' '\n' <"$work/tty.log" | tail -2)"
grep -q $'\r' "$work/tty.log" || fail "the progress line does not update in place"
"$experiment" --out "$work/notty" --numbers 20 --repeat 20 --jobs 2 >"$work/out" 2>"$work/err"
[ -s "$work/err" ] || [ -s "$work/out" ] && fail "output without a terminal: $(cat "$work/err" "$work/out")"

finish experiment
