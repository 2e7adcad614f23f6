#!/usr/bin/env bash
# rechtecke-experiment export --format iohprofiler as a user meets it: a real
# experiment of two problems and three settings, some runs unfinished,
# exported with its zip and read back as IOHanalyzer reads it (the ERT of
# every setting equal to 10 x summary.csv's, the successes equal to
# 'finished'); a merge exports the same files as the whole; a shard, a
# damaged folder, a foreign output folder and bad options are refused
# without a file written.
set -u
experiment="$1"
source "$(dirname "$0")/../shell_lib.sh"
check="$(dirname "$0")/iohprofiler_check.py"

args=(--numbers 18,24 --mutate 0,2,6 --repeat 8 --seed 5 --max-generations 300)
"$experiment" --out "$work/e" "${args[@]}" 2>"$work/err" || fail "the experiment: $(cat "$work/err")"
unfinished=$(columns "$work/e/runs.csv" finished | grep -c '^0$')
[ "$unfinished" -gt 0 ] || fail "the experiment has no unfinished run to export"
finished=$(columns "$work/e/runs.csv" finished | grep -c '^1$')
[ "$finished" -gt 0 ] || fail "the experiment has no finished run to export"

start=$(date +%s%N)
"$experiment" export --format iohprofiler --out "$work/ioh" --zip "$work/e" >"$work/out" 2>"$work/err" ||
  fail "export: $(cat "$work/err")"
echo "export of $(($(wc -l <"$work/e/runs.csv") - 1)) runs: $((($(date +%s%N) - start) / 1000000)) ms"
[ -s "$work/out" ] && fail "export printed on stdout: $(head -2 "$work/out")"
[ "$(find "$work/ioh" -maxdepth 1 -name '*.json' | wc -l)" -eq 6 ] || fail "not six JSON files at the top"
python3 "$check" "$work/ioh" "$work/e" "$work/ioh.zip" || fail "the export does not read back as the experiment"
head -c 600 "$(find "$work/ioh" -maxdepth 1 -name '*.json' | sort | head -1)"
echo
head -5 "$(find "$work/ioh" -name '*.dat' | sort | head -1)"

# Again into its own export: the same files, nothing left of the old one.
cp -r "$work/ioh" "$work/ioh-first"
touch -d @0 "$work/ioh"/*.json
"$experiment" export --format iohprofiler --out "$work/ioh" --zip "$work/e" 2>"$work/err" ||
  fail "export into its own earlier export: $(cat "$work/err")"
diff -r "$work/ioh" "$work/ioh-first" >/dev/null || fail "the second export differs from the first"
ls -a "$work" | grep -q '\.tmp-' && fail "a staging folder is left: $(ls -a "$work")"

# Shards merged: the same export as the whole experiment.
for i in 0 1 2; do
  "$experiment" --out "$work/s$i" "${args[@]}" --shard "$i/3" 2>/dev/null || fail "shard $i"
done
"$experiment" merge --out "$work/merged" "$work"/s0 "$work"/s1 "$work"/s2 2>/dev/null || fail "merge"
"$experiment" export --format iohprofiler --out "$work/ioh-merged" "$work/merged" || fail "export of the merge"
diff -r -x '.rechtecke-export' "$work/ioh-merged" "$work/ioh" >/dev/null ||
  fail "the merge's export differs from the whole experiment's"

# Refusals: exit status, one line that says why, and nothing written.
refused() {  # refused LABEL EXPECTED_STATUS PATTERN ARGS...
  local label="$1" status="$2" pattern="$3"
  shift 3
  "$experiment" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  [ "$code" -eq "$status" ] || fail "$label: exit $code, expected $status"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$label: expected one line, got: $(cat "$work/err")"
  grep -q -- "$pattern" "$work/err" || fail "$label: '$(cat "$work/err")' does not say '$pattern'"
  [ -s "$work/out" ] && fail "$label: printed on stdout"
  [ -e "$work/x.zip" ] && [ "$(cat "$work/x.zip")" != keep ] && fail "$label: wrote a zip"
  ls -a "$work" | grep -q '\.tmp-' && fail "$label: left a staging folder"
}
refused "a shard" 2 "merge the shards first" export --format iohprofiler --out "$work/x" --zip "$work/s1"
[ -e "$work/x" ] && fail "a shard: wrote $work/x"
cp -r "$work/e" "$work/damaged"
sed -i '3d' "$work/damaged/runs.csv"
refused "a damaged folder" 1 "runs.csv" export --format iohprofiler --out "$work/x" --zip "$work/damaged"
[ -e "$work/x" ] && fail "a damaged folder: wrote $work/x"
refused "no experiment" 1 "experiment.json': it is missing" export --format iohprofiler --out "$work/x" "$work/nothing"
mkdir "$work/x"
echo keep >"$work/x/mine"
refused "a foreign folder" 2 "holds 'mine'" export --format iohprofiler --out "$work/x" --zip "$work/e"
[ "$(ls -A "$work/x")" = mine ] && [ "$(cat "$work/x/mine")" = keep ] || fail "the foreign folder was changed"
rm -r "$work/x"
echo keep >"$work/x.zip"
refused "a foreign zip" 2 "x.zip' exists" export --format iohprofiler --out "$work/x" --zip "$work/e"
[ "$(cat "$work/x.zip")" = keep ] || fail "the foreign zip was changed"
rm "$work/x.zip"
refused "an unknown format" 2 "expected iohprofiler, got 'coco'" export --format coco --out "$work/x" "$work/e"
refused "no format" 2 "--format: missing" export --out "$work/x" "$work/e"
refused "no --out" 2 "--out: missing" export --format iohprofiler "$work/e"
refused "a run's option" 2 "not an option of export" --repeat 3 export --format iohprofiler --out "$work/x" "$work/e"
[ -e "$work/x" ] && fail "a refusal wrote $work/x"

finish "experiment export"
