#!/usr/bin/env bash
# The journal as a hostile but realistic world leaves it: a table of damaged
# journals, each restarted; exactly the runs of the lines skipped are made
# again, the results equal an unbroken run, and the journal is written anew
# in its one form. Then a second writer on the same folder, and a journal
# that cannot be read.
#   journal_test.sh EXPERIMENT_TOOL FAIL_OPEN_SHIM
set -u
experiment="$1"
shim="$2"
source "$(dirname "$0")/../shell_lib.sh"

source "$(dirname "$0")/../fingerprint.sh"
args=(--numbers 12,16 --mutate 0:2 --repeat 5 --jobs 1)
"$experiment" --out "$work/base" "${args[@]}" || fail "the unbroken run failed"
"$experiment" --out "$work/foreign" "${args[@]}" --seed 5 || fail "the foreign run failed"
line3_run=$(sed -n 3p "$work/base/journal.csv" | cut -d, -f1)
last_run=$(tail -n 1 "$work/base/journal.csv" | cut -d, -f1)

# CASE | how the journal is damaged | the message | the runs made again
damage() {
  local journal="$1/journal.csv"
  case "$2" in
    nul) awk 'NR == 3 {gsub(/./, "\0")} {print}' "$journal" >"$journal.new" ;;
    crlf) sed 's/$/\r/' "$journal" >"$journal.new" ;;
    zero) sed '3s/^/0/' "$journal" >"$journal.new" ;;
    # The first digit after the finished flag (the run's time) made another
    # digit: 9, or 8 where it is 9 already (a slow run under a sanitizer).
    digit) sed '3s/\(,[0-9]*,[0-9]*,[01],\)\([0-9]\)/\1X\2/; 3s/X9/8/; 3s/X[0-8]/9/' "$journal" >"$journal.new" ;;
    foreign) awk -v line="$(sed -n 3p "$work/foreign/journal.csv")" 'NR == 3 {print line; next} {print}' \
      "$journal" >"$journal.new" ;;
    cut) head -c -10 "$journal" >"$journal.new" ;;
    repeated) { cat "$journal"; sed -n 3p "$journal"; } >"$journal.new" ;;
    header) awk -v h="$(head -n 1 "$journal")" 'NR == 5 {print h} {print}' "$journal" >"$journal.new" ;;
    long) { cat "$journal"; head -c 300000 /dev/zero | tr '\0' 7; echo; } >"$journal.new" ;;
  esac
  mv "$journal.new" "$journal"
}
while IFS='|' read -r name message remade; do
  [ -z "$name" ] && continue
  dir="$work/case-$name"
  cp -r "$work/base" "$dir"
  rm -f "$dir"/runs.csv "$dir"/summary.csv
  before=$(cmp -s "$work/base/journal.csv" <(damage "$dir" "$name"; cat "$dir/journal.csv") && echo same)
  [ "$before" = same ] && fail "$name: the damage changed nothing"
  "$experiment" --out "$dir" "${args[@]}" 2>"$work/err" || fail "$name: restart failed: $(cat "$work/err")"
  if [ -n "$message" ]; then
    [ "$(cat "$work/err")" = "$message" ] || fail "$name: the message is '$(cat "$work/err")', wanted '$message'"
  else
    [ -s "$work/err" ] && fail "$name: unexpected message '$(cat "$work/err")'"
  fi
  appended=$(tail -n +2 "$dir/journal.csv" | cut -d, -f1 | tail -n "$(echo "$remade" | wc -w)" | tr '\n' ' ')
  [ -z "$remade" ] || [ "$appended" = "$remade " ] || fail "$name: made again: '$appended', wanted '$remade'"
  [ "$(wc -l <"$dir/journal.csv")" -eq "$(wc -l <"$work/base/journal.csv")" ] ||
    fail "$name: the journal has $(wc -l <"$dir/journal.csv") lines"
  grep -q $'\r' "$dir/journal.csv" && fail "$name: the journal keeps a CR"
  diff <(fingerprint "$work/base") <(fingerprint "$dir") >"$work/diff" ||
    fail "$name: results differ from an unbroken run: $(head -3 "$work/diff")"
  echo "$name: ${message:-no message}; made again: ${remade:-none}"
done <<CASES
nul|journal.csv: 1 line skipped (line 3): 1 damaged or foreign|$line3_run
crlf|||
zero|journal.csv: 1 line skipped (line 3): 1 damaged or foreign|$line3_run
digit|journal.csv: 1 line skipped (line 3): 1 damaged or foreign|$line3_run
foreign|journal.csv: 1 line skipped (line 3): 1 damaged or foreign|$line3_run
cut|journal.csv: 1 line skipped (line 31): 1 damaged or foreign|$last_run
repeated|journal.csv: 1 line skipped (line 32): 1 repeated|
header|journal.csv: 1 line skipped (line 5): 1 header out of place|
long|journal.csv: 1 line skipped (line 32): 1 damaged or foreign|
CASES

# A second writer on the same folder is refused at once, naming the first,
# which finishes as if alone.
long=(--numbers 60 --size 30 --repeat 6 --max-generations 2000 --jobs 1)
"$experiment" --out "$work/busy" "${long[@]}" 2>"$work/first.err" &
first=$!
for _ in $(seq 200); do
  [ "$(wc -l <"$work/busy/journal.csv" 2>/dev/null || echo 0)" -ge 2 ] && break
  sleep 0.05
done
"$experiment" --out "$work/busy" "${long[@]}" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] && [ "$(cat "$work/err")" = "rechtecke-experiment: '$work/busy' is in use by another rechtecke-experiment (pid $first)" ] ||
  fail "a second writer: exit $code, '$(cat "$work/err")'"
wait "$first" || fail "the first writer failed: $(cat "$work/first.err")"
[ "$(wc -l <"$work/busy/runs.csv")" -eq 7 ] || fail "the first writer's results are incomplete"
"$experiment" --out "$work/busy" "${long[@]}" || fail "the folder stays locked after its writer ended"
echo "a second writer: $(cat "$work/err")"

# A journal that exists but cannot be read is refused with the system's
# reason and left as it was (run as an unprivileged user, since root reads
# anything).
cp -r "$work/base" "$work/unreadable"
chmod 0777 "$work" "$work/unreadable"
chmod 0222 "$work/unreadable/journal.csv"
chown -R nobody "$work/unreadable"
before=$(md5sum <"$work/unreadable/journal.csv")
setpriv --reuid=nobody --regid=nogroup --clear-groups "$experiment" --out "$work/unreadable" \
  "${args[@]}" >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] && grep -q "cannot read '$work/unreadable/journal.csv': Permission denied" "$work/err" ||
  fail "an unreadable journal: exit $code, '$(cat "$work/err")'"
[ "$before" = "$(md5sum <"$work/unreadable/journal.csv")" ] || fail "the unreadable journal was touched"
echo "an unreadable journal: $(cat "$work/err")"

# An I/O error on any open of the journal while a damaged journal is read
# and written anew (the Nth open of journal.csv fails with EIO, for each N
# until a run needs no more): either the run refuses with the system's
# reason and the journal keeps every good line it had, or it succeeds with
# the unbroken run's results. Only a missing journal is no journal.
cp -r "$work/base" "$work/eio-template"
damage "$work/eio-template" digit
damaged_line=$(sed -n 3p "$work/eio-template/journal.csv")
refused=0
for n in 1 2 3 4 5 6 7 8; do
  rm -rf "$work/eio"
  cp -r "$work/eio-template" "$work/eio"
  RECHTECKE_FAIL_NAME=journal.csv RECHTECKE_FAIL_AT=$n LD_PRELOAD="$shim" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
    "$experiment" --out "$work/eio" "${args[@]}" >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" -eq 0 ]; then
    diff <(fingerprint "$work/base") <(fingerprint "$work/eio") >"$work/diff" ||
      fail "EIO at open $n: exit 0 but results differ: $(head -3 "$work/diff")"
  else
    refused=$((refused + 1))
    grep -q 'Input/output error' "$work/err" || fail "EIO at open $n: exit $code without the reason: $(cat "$work/err")"
    lost=$(grep -vxF -f "$work/eio/journal.csv" "$work/eio-template/journal.csv" | grep -vxF -- "$damaged_line" | wc -l)
    [ "$lost" -eq 0 ] || fail "EIO at open $n: the journal lost $lost good lines ($(wc -l <"$work/eio/journal.csv") left)"
  fi
done
[ "$refused" -ge 2 ] || fail "EIO: only $refused opens failed the run; the shim did not bite"
echo "EIO on each open of journal.csv: $refused runs refused, no good line lost"

# A lock that is a symbolic link (to a file, or to nothing) is refused, and
# nothing is written through it.
mkdir "$work/lk" "$work/lk2"
echo victim >"$work/victim.txt"
ln -s "$work/victim.txt" "$work/lk/.lock"
"$experiment" --out "$work/lk" --numbers 8 --repeat 2 >"$work/out" 2>"$work/err"
code=$?
[ "$code" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "'.lock' (a symbolic link)" "$work/err" ||
  fail "a linked lock: exit $code, '$(cat "$work/err")'"
[ "$(cat "$work/victim.txt")" = victim ] || fail "the lock's link target was written"
ln -s "$work/created-by-lock" "$work/lk2/.lock"
"$experiment" --out "$work/lk2" --numbers 8 --repeat 2 >/dev/null 2>&1 && fail "a dangling linked lock was taken"
[ -e "$work/created-by-lock" ] && fail "a dangling lock link created its target"
echo "a linked lock: $(cat "$work/err")"

# Disk full while the results are written, on each result file in turn: the
# error names the file and the system's reason, exit 1, the previous result
# set stays whole and no temporary file is left. A small tmpfs mounted here
# (as root) makes the disk; where mounting is not possible, this says so.
full="$work/full"
mkdir "$full"
if mount -t tmpfs -o size=256k tmpfs "$full" 2>"$work/err"; then
  small=(--numbers 12 --mutate 0:2 --repeat 5 --jobs 1)
  "$experiment" --out "$full/x" "${small[@]}" || fail "the experiment on the tmpfs failed"
  results="runs.csv summary.csv comparison.csv targets.csv history.csv experiment.json"
  sums() { (cd "$full/x" && md5sum $results); }
  before=$(sums)
  k=0
  for file in $results; do
    free=$(df -B4096 --output=avail "$full" | tail -1 | tr -d ' ')
    fallocate -l $(((free - k) * 4096)) "$full/filler" || fail "fallocate failed"
    "$experiment" --out "$full/x" "${small[@]}" >"$work/out" 2>"$work/err"
    code=$?
    rm -f "$full/filler"
    [ "$code" -eq 1 ] && [ "$(cat "$work/err")" = "rechtecke-experiment: cannot write '$full/x/$file': No space left on device" ] ||
      fail "disk full at $file: exit $code, '$(cat "$work/err")'"
    [ "$before" = "$(sums)" ] || fail "disk full at $file: the previous results changed"
    ls "$full/x" | grep -q 'tmp-' && fail "disk full at $file: temporaries left: $(ls "$full/x")"
    echo "disk full at $file: $(cat "$work/err")"
    k=$((k + 1))
  done
  # A temporary left by a kill during a write goes with the next start, and
  # nothing else does.
  echo stale >"$full/x/history.csv.tmp-123-4"
  echo mine >"$full/x/notes.tmp-123-4"
  "$experiment" --out "$full/x" "${small[@]}" || fail "the restart after a kill failed"
  [ -e "$full/x/history.csv.tmp-123-4" ] && fail "a stale temporary stayed"
  [ -e "$full/x/notes.tmp-123-4" ] || fail "a file that is not ours was removed"
  umount "$full"
else
  echo "SKIP: disk full: cannot mount a tmpfs here ($(cat "$work/err"))"
fi

# Messages that name the real cause, each one line and exit 2, nothing touched.
cp -r "$work/base" "$work/older"
sed -i 's/"version": "[^"]*"/"version": "0.9.0"/' "$work/older/experiment.json"
mkdir "$work/loop" "$work/dangling"
ln -s "$work/loop/b" "$work/loop/a"
ln -s "$work/loop/a" "$work/loop/b"
ln -s "$work/nowhere" "$work/dangling/experiment.json"
long_name="$work/$(printf 'n%.0s' $(seq 300))"
while IFS='|' read -r what expect dir extra; do
  [ -z "$what" ] && continue
  # shellcheck disable=SC2086
  "$experiment" --out "$dir" "${args[@]}" $extra >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q -- "$expect" "$work/err" ||
    fail "$what: exit $code, '$(cat "$work/err")', wanted '$expect'"
  echo "$what: $(cat "$work/err")"
done <<CASES
another version|was made by rechtecke-experiment 0.9.0; this is .*; results may differ: use a new folder or the same version|$work/older|
a symbolic-link loop|Too many levels of symbolic links|$work/loop/a|
a name too long|File name too long|$long_name|
a dangling link|experiment.json' is not a plain file of this user: it is a symbolic link|$work/dangling|
CASES
"$experiment" --out "$work/x" --shard '' >"$work/out" 2>"$work/err"
[ $? -eq 2 ] && [ "$(cat "$work/err")" = "rechtecke-experiment: --shard: expected I/N, got ''" ] ||
  fail "--shard '': '$(cat "$work/err")'"

finish journal
