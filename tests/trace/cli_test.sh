#!/usr/bin/env bash
# The trace tool as a user meets it: exit codes, what goes to which stream,
# the shape of the CSV, and that a failing --png leaves nothing behind.
set -u
trace="$1"
source "$(dirname "$0")/../shell_lib.sh"

# Bad input: exit 2, one line on stderr naming the option, nothing on stdout.
bad=0
while read -r expect args; do
  [ -z "$expect" ] && continue
  # shellcheck disable=SC2086
  "$trace" $args >"$work/out" 2>"$work/err"
  code=$?
  bad=$((bad + 1))
  [ "$code" -eq 2 ] || fail "'$args' exited $code, wanted 2"
  [ -s "$work/out" ] && fail "'$args' printed to stdout"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args' wrote $(wc -l <"$work/err") lines to stderr"
  grep -q -- "$expect" "$work/err" || fail "'$args': message does not name $expect: $(cat "$work/err")"
done <<'CASES'
--bogus --bogus
-x -x
--numbers --numbers
--numbers --numbers 0
--numbers --numbers 101
--size --size -1
--size --size 101
--variation --variation 0
--variation --variation 101
--mutate --mutate -1
--mutate --mutate 51
--width --width 0
--width --width 4097
--height --height 0
--height --height 4097
--runs --runs 0
--runs --runs 1001
--max-generations --max-generations 0
--max-generations --max-generations -5
--numbers --numbers 2147483648
--max-generations --max-generations 99999999999999999999999
--numbers --numbers x
--numbers --numbers 1.5
--numbers --numbers 0x10
--width --width 60 --size 30
--height --height 60 --size 30
--png --png
--png --png x.png --no-draw
--link --link
--link --link seed=1&seed=2
--link --link https://x/rechtecke.html?start&colour=red
--link --link start&at=1:size=20
--numbers --link start --numbers 5
--seed --link start --seed 5
--runs --link start --runs 2
--no-draw --link start --no-draw
--population --population --summary
--algorithm --algorithm bogus
--algorithm --algorithm anneal:start=0
--algorithm --algorithm anneal:start=5:end=9
--max-evaluations --max-evaluations 9
--target --target -1
--max-generations --algorithm climb --max-generations 5
--max-evaluations --max-evaluations 100 --max-generations 10
--algorithm --link start --algorithm climb
CASES
# (the first word of each case is what the message must name)

# Range edges just inside: accepted, one generation each.
while read -r args; do
  [ -z "$args" ] && continue
  # shellcheck disable=SC2086
  "$trace" $args --max-generations 1 >"$work/out" 2>"$work/err" || fail "'$args' rejected: $(cat "$work/err")"
done <<'CASES'
--numbers 1 --size 0 --variation 1 --mutate 0 --width 1 --height 1 --runs 1
--numbers 100 --size 100 --variation 100 --mutate 50 --width 4096 --height 4096
--size 30 --width 61 --height 61 --runs 1000
CASES

# --help: usage on stdout, exit 0.
"$trace" --help >"$work/out" 2>"$work/err" || fail "--help exited non-zero"
grep -q '^Usage: rechtecke-trace' "$work/out" || fail "--help printed no usage"

# A trace: header, rows counted from 1, ending at a total of 100 or less.
"$trace" --numbers 5 --size 20 >"$work/out" || fail "trace exited non-zero"
[ "$(head -n1 "$work/out")" = "run,generation,best_index,best_total" ] || fail "trace header"
last=$(tail -n1 "$work/out")
[ "$(columns "$work/out" run generation | head -n 1)" = "1,1" ] || fail "first row is not run 1 generation 1"
[ "$(columns "$work/out" best_total | tail -n 1)" -le 100 ] || fail "last total above 100: $last"

# Summary rows, several runs.
"$trace" --runs 3 --summary --numbers 5 --size 20 >"$work/out" || fail "summary exited non-zero"
[ "$(head -n1 "$work/out")" = "run,generations,best_total,seconds" ] || fail "summary header"
[ "$(wc -l <"$work/out")" -eq 4 ] || fail "summary has $(wc -l <"$work/out") lines, wanted 4"

# --png into a folder that does not exist: error, no CSV, no file.
"$trace" --numbers 3 --png "$work/none/x.png" >"$work/out" 2>"$work/err"
[ $? -ne 0 ] || fail "--png to a missing folder succeeded"
[ -s "$work/out" ] && fail "--png failure still printed the trace"
grep -q "$work/none/x.png" "$work/err" || fail "--png error does not name the path"
[ -e "$work/none" ] && fail "--png created something"

# --png where a file, not a folder, stands in the path, and into /proc.
touch "$work/plain"
for target in "$work/plain/x.png" "/proc/rechtecke-test.png"; do
  "$trace" --numbers 3 --png "$target" >"$work/out" 2>"$work/err"
  [ $? -ne 0 ] || fail "--png $target succeeded"
  [ -s "$work/out" ] && fail "--png $target still printed the trace"
  grep -q "$target" "$work/err" || fail "--png error does not name $target"
  [ -e "$target" ] && fail "--png $target left a file"
done

# --png that works: a file of the picture's size.
"$trace" --numbers 3 --png "$work/ok.png" >/dev/null || fail "--png failed"
[ -s "$work/ok.png" ] || fail "--png wrote nothing"
[ "$(find "$work" -maxdepth 1 -name 'ok.png.*' | wc -l)" -eq 0 ] || fail "temporary left behind"

# A page's link makes the search its options make, and with changes during
# the search the rows follow the changed bars from the generation it names.
"$trace" --numbers 30 --size 25 --seed 99 --png "$work/opts.png" >"$work/opts.csv" || fail "options trace"
"$trace" --link "file:///usr/share/rechtecke/rechtecke.html?numbers=30&size=25&seed=99&start" \
  --png "$work/link.png" >"$work/link.csv" || fail "--link failed"
cmp -s "$work/opts.csv" "$work/link.csv" || fail "--link rows differ from the options' rows"
cmp -s "$work/opts.png" "$work/link.png" || fail "--link picture differs from the options' picture"
"$trace" --link "numbers=30&size=25&seed=99&start&at=20:size=5" >"$work/changed.csv" || fail "--link with at"
cmp -s <(head -n 20 "$work/opts.csv") <(head -n 20 "$work/changed.csv") ||
  fail "the rows before the change differ"
[ "$(sed -n 21p "$work/opts.csv")" = "$(sed -n 21p "$work/changed.csv")" ] &&
  [ "$(tail -n 1 "$work/opts.csv")" = "$(tail -n 1 "$work/changed.csv")" ] &&
  fail "a size change during the search changed nothing"

# Every layout's total beside the row: the row's own columns unchanged, the
# best total the least of the ten and the best index the first layout with
# it; the same through a link, whose time control changes nothing.
"$trace" --numbers 30 --size 25 --seed 99 --population >"$work/population.csv" || fail "--population"
cmp -s <(columns "$work/population.csv" run generation best_index best_total) <(tail -n +2 "$work/opts.csv") ||
  fail "--population changed the rows"
[ "$(head -n 1 "$work/population.csv")" = "run,generation,best_index,best_total$(printf ',total_%d' {1..10})" ] ||
  fail "--population header: $(head -n 1 "$work/population.csv")"
awk -F, 'NR > 1 {
  best = 5; for (i = 6; i <= 14; ++i) if ($i < $best) best = i
  if (NF != 14 || $4 != $best || $3 != best - 5) { print "row " NR ": " $0; exit 1 }
}' "$work/population.csv" || fail "--population: a best total is not the least layout total"
"$trace" --link "numbers=30&size=25&seed=99&start&speed=10&paused" --population >"$work/population-link.csv" ||
  fail "--link with --population"
cmp -s "$work/population.csv" "$work/population-link.csv" || fail "--link --population rows differ"

# A link paused at a generation stops there: its rows are the first rows
# of the same search unpaused, its summary that of the last.
"$trace" --link "numbers=30&size=25&seed=99&start&at=40:mutate=6&paused=205" --png "$work/paused.png" \
  >"$work/paused.csv" || fail "--link paused=205"
[ "$(columns "$work/paused.csv" generation | tail -n 1)" = 205 ] || fail "a link paused at 205 ends at $(tail -n 1 "$work/paused.csv")"
"$trace" --link "numbers=30&size=25&seed=99&start&at=40:mutate=6" >"$work/unpaused.csv" || fail "--link unpaused"
cmp -s "$work/paused.csv" <(head -n 206 "$work/unpaused.csv") || fail "a paused link's rows are not the search's first"
"$trace" --link "numbers=30&size=25&seed=99&start&at=40:mutate=6&paused=205" --summary | columns - generations best_total |
  cmp -s - <(columns "$work/unpaused.csv" generation best_total | sed -n 205p) || fail "a paused link's summary is not its last row"

# Another algorithm: a row per improvement in evaluations, best totals that
# only fall, the summary's evaluations and total those of the rows' run, a
# seed that is a run, a second run that goes on from where the first left.
for algorithm in random climb anneal; do
  args=(--algorithm "$algorithm" --numbers 30 --seed 7 --max-evaluations 5000)
  "$trace" "${args[@]}" --png "$work/$algorithm.png" >"$work/$algorithm.csv" || fail "--algorithm $algorithm"
  [ "$(head -n 1 "$work/$algorithm.csv")" = "run,evaluations,best_total" ] ||
    fail "--algorithm $algorithm header: $(head -n 1 "$work/$algorithm.csv")"
  awk -F, 'NR > 2 && !($2 > e && $3 < b) { print "row " NR ": " $0; exit 1 } NR > 1 { e = $2; b = $3 }
    END { if (e > 5000 || NR < 3) { print "rows end at " e; exit 1 } }' "$work/$algorithm.csv" ||
    fail "--algorithm $algorithm: rows that do not improve"
  [ -s "$work/$algorithm.png" ] || fail "--algorithm $algorithm wrote no PNG"
  "$trace" "${args[@]}" | cmp -s - "$work/$algorithm.csv" || fail "--algorithm $algorithm: the same seed, another run"
  "$trace" "${args[@]}" --summary >"$work/$algorithm-summary.csv"
  summary=$(columns "$work/$algorithm-summary.csv" best_total | tail -n 1)
  [ "$summary" = "$(columns "$work/$algorithm.csv" best_total | tail -n 1)" ] ||
    fail "--algorithm $algorithm --summary: $summary"
  "$trace" "${args[@]}" --runs 2 >"$work/$algorithm-2.csv"
  cmp -s <(grep '^1,' "$work/$algorithm-2.csv") <(tail -n +2 "$work/$algorithm.csv") ||
    fail "--algorithm $algorithm --runs 2: the first run differs"
  cmp -s <(grep '^2,' "$work/$algorithm-2.csv" | cut -d, -f2-) <(tail -n +2 "$work/$algorithm.csv" | cut -d, -f2-) &&
    fail "--algorithm $algorithm --runs 2: the second run repeats the first"
done
# The page's link of a method replays that algorithm's run from the link's
# seed: the same rows and picture, within the page's budget of a million
# evaluations.
for algorithm in random climb anneal; do
  "$trace" --link "numbers=15&size=25&seed=11&start&method=$algorithm" --png "$work/link-$algorithm.png" \
    >"$work/link-$algorithm.csv" || fail "--link method=$algorithm"
  "$trace" --algorithm "$algorithm" --numbers 15 --size 25 --seed 11 --max-evaluations 1000000 \
    --png "$work/own-$algorithm.png" >"$work/own-$algorithm.csv" || fail "--algorithm $algorithm"
  cmp -s "$work/link-$algorithm.csv" "$work/own-$algorithm.csv" || fail "--link method=$algorithm: other rows"
  cmp -s "$work/link-$algorithm.png" "$work/own-$algorithm.png" || fail "--link method=$algorithm: another picture"
done
# The window's search asked for less than 100 goes on below it.
"$trace" --numbers 10 --size 20 --seed 3 --target 0 --summary >"$work/to-zero.csv" || fail "--target 0"
[ "$(columns "$work/to-zero.csv" best_total | tail -n 1)" = 0 ] || fail "--target 0 ended above 0: $(cat "$work/to-zero.csv")"

finish "trace cli ($bad bad inputs)"
