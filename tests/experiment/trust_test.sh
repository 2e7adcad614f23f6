#!/usr/bin/env bash
# What planted links, odd files, forged lines and a second writer do to the
# experiment files, and what the tools say: nothing is followed or written
# through, every reader refuses what is not a plain file of the user (and
# never hangs on it), a forged line with a valid checksum is refused, a
# foreign journal is kept and refused, a removed .lock stops its writer, a
# merge keeps few files open, and the output's size is told before the
# first run.
#   trust_test.sh EXPERIMENT_TOOL PLOT_TOOL
set -u
experiment="$1"
plot="$2"
source "$(dirname "$0")/../shell_lib.sh"

args=(--numbers 10,12 --mutate 0,1 --repeat 3 --max-generations 500)
"$experiment" --out "$work/good" "${args[@]}" 2>/dev/null || fail "the good experiment"

# expect LABEL STATUS PATTERN COMMAND...: the exit status, one line on
# stderr matching PATTERN, within 20 s (a reader that blocks fails here).
expect() {
  local label="$1" status="$2" pattern="$3"
  shift 3
  timeout 20 "$@" >"$work/out" 2>"$work/err" </dev/null
  local code=$?
  [ "$code" -eq "$status" ] || fail "$label: exit $code, expected $status: $(head -2 "$work/err")"
  if [ -n "$pattern" ]; then
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q -- "$pattern" "$work/err" ||
      fail "$label: '$(cat "$work/err")' does not say '$pattern'"
  fi
}

# Rewrites checksums.csv for the files as they are now: a forger's signature.
resign() {
  (cd "$1" && {
    echo "file,crc32c"
    tail -n +2 checksums.csv | cut -d, -f1 | while read -r f; do
      printf '%s,%s\n' "$f" "$(python3 -c 'import sys
t=[0]*256
for i in range(256):
    c=i
    for _ in range(8): c = (0x82F63B78 ^ (c >> 1)) if c & 1 else c >> 1
    t[i]=c
crc=0xFFFFFFFF
for b in open(sys.argv[1],"rb").read(): crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8)
print("%08x" % (crc ^ 0xFFFFFFFF))' "$f")"
    done
  } >checksums.new && mv checksums.new checksums.csv)
}

# 1. A damaged folder, read by rechtecke-plot and by export: each refused in
#    one line that names the file, none followed, none blocking.
damage() {  # damage DIR CASE
  local d="$1"
  case "$2" in
    runs-fifo) rm "$d/runs.csv" && mkfifo "$d/runs.csv" ;;
    checksums-fifo) rm "$d/checksums.csv" && mkfifo "$d/checksums.csv" ;;
    history-zero) rm "$d/history.csv" && ln -s /dev/zero "$d/history.csv" ;;
    json-zero) rm "$d/experiment.json" && ln -s /dev/zero "$d/experiment.json" ;;
    json-sparse) truncate -s 512M "$d/experiment.json" ;;
    runs-link) mv "$d/runs.csv" "$work/runs-elsewhere.csv" && ln -s "$work/runs-elsewhere.csv" "$d/runs.csv" ;;
    runs-hardlink) ln "$d/runs.csv" "$work/runs-second-name-$RANDOM.csv" ;;
    checksums-partial) sed -i '/^runs.csv,/d' "$d/checksums.csv" ;;
    checksums-extra) echo "notes.txt,00000000" >>"$d/checksums.csv" && echo x >"$d/notes.txt" && resign "$d" ;;
    negative-total) sed -i '2s/,[0-9]*,\([01]\),\([0-9.]*\)$/,-7,\1,\2/' "$d/runs.csv" &&
      awk -F, 'NR == 2 {r = $1} {print}' "$d/runs.csv" >/dev/null && resign "$d" ;;
    forged-finish) sed -i '2s/,[0-9]*,[01],\([0-9.]*\)$/,999999,1,\1/' "$d/runs.csv" && resign "$d" ;;
  esac
}
while IFS='|' read -r case pattern; do
  [ -z "$case" ] && continue
  for tool in plot export; do
    rm -rf "$work/d" "$work/ioh"
    cp -r "$work/good" "$work/d"
    damage "$work/d" "$case"
    if [ "$tool" = plot ]; then
      expect "plot, $case" 1 "$pattern" "$plot" "$work/d"
      ls "$work/d" | grep -q '\.svg$' && fail "plot, $case: drew a plot"
    else
      expect "export, $case" 1 "$pattern" "$experiment" export --format iohprofiler --out "$work/ioh" "$work/d"
      [ -e "$work/ioh" ] && fail "export, $case: wrote an export"
    fi
  done
  echo "$case: $(cat "$work/err")"
done <<'CASES'
runs-fifo|runs.csv' is not a plain file of this user: it is not a regular file
checksums-fifo|checksums.csv' is not a plain file of this user: it is not a regular file
history-zero|history.csv' is not a plain file of this user: it is a symbolic link
json-zero|experiment.json' is not a plain file of this user: it is a symbolic link
json-sparse|experiment.json' is longer than 1048576 bytes
runs-link|runs.csv' is not a plain file of this user: it is a symbolic link
runs-hardlink|runs.csv' is not a plain file of this user: it has a second name
checksums-partial|does not list the whole result set
checksums-extra|does not list the whole result set
negative-total|none this experiment could have made
forged-finish|none this experiment could have made
CASES

# 2. Empty shards of every shape plot without a crash; --plot says in a line
#    why there are no plots when rechtecke-plot fails.
for shape in "--numbers 10 --mutate 0:9" "--numbers 10 --variation 1,5 --mutate 0:4" \
             "--numbers 10,12 --mutate 0,1" "--numbers 10"; do
  rm -rf "$work/s"
  # shellcheck disable=SC2086
  "$experiment" --out "$work/s" $shape --repeat 1 --max-generations 300 --shard 15/20 2>/dev/null ||
    fail "empty shard ($shape)"
  expect "plot of an empty shard ($shape)" 0 "" "$plot" "$work/s"
done
# An empty shard merges without its journal (it holds no run).
rm -rf "$work/es"
for i in 0 1 2; do
  "$experiment" --out "$work/es/p$i" --numbers 8 --repeat 2 --max-generations 300 --shard "$i/3" 2>/dev/null ||
    fail "shard $i/3 of two runs"
done
rm "$work/es/p2/journal.csv"
expect "a merge with an empty shard without journal" 0 "" \
  "$experiment" merge --out "$work/es/m" "$work/es/p0" "$work/es/p1" "$work/es/p2"
rm -rf "$work/s"
"$experiment" --out "$work/s" --numbers 10 --repeat 2 --max-generations 300 2>/dev/null
ln -s /nowhere "$work/s/ecdf.svg"
"$experiment" --out "$work/s" --numbers 10 --repeat 2 --max-generations 300 --plot 2>"$work/err"
code=$?
[ "$code" -eq 1 ] && [ "$(tail -1 "$work/err")" = "rechtecke-experiment: no plots: rechtecke-plot exited with 1 (the experiment's files are written)" ] ||
  fail "--plot with a link planted as ecdf.svg: exit $code, '$(cat "$work/err")'"
[ -L "$work/s/ecdf.svg" ] || fail "the planted ecdf.svg link was replaced or removed"

# 3. Links planted in a folder are refused when writing, and their targets
#    keep their bytes; a second name (hard link) of the journal as well.
plant() {  # plant NAME: a fresh folder with NAME a link to a victim file
  rm -rf "$work/p" && cp -r "$work/good" "$work/p"
  echo secret >"$work/victim" && chmod 600 "$work/victim"
  rm -f "$work/p/$1" && ln -s "$work/victim" "$work/p/$1"
}
for name in summary.csv journal.csv runs.csv experiment.json checksums.csv; do
  plant "$name"
  expect "a link planted as $name" 2 "$name' is not a plain file of this user: it is a symbolic link" \
    "$experiment" --out "$work/p" "${args[@]}"
  [ "$(cat "$work/victim")" = secret ] || fail "the link planted as $name was written through"
done
plant ecdf.svg
expect "a link planted as ecdf.svg" 1 "ecdf.svg' is not a plain file of this user: it is a symbolic link" "$plot" "$work/p"
[ "$(cat "$work/victim")" = secret ] || fail "rechtecke-plot wrote through ecdf.svg"
rm -rf "$work/p" && cp -r "$work/good" "$work/p"
ln "$work/p/journal.csv" "$work/backup-journal.csv"
lines=$(wc -l <"$work/backup-journal.csv")
expect "a hard-linked journal" 2 "journal.csv' is not a plain file of this user: it has a second name" \
  "$experiment" --out "$work/p" "${args[@]}"
[ "$(wc -l <"$work/backup-journal.csv")" -eq "$lines" ] || fail "the hard-linked journal grew"

# As root, the escape of the break-it round: a folder of another user, a
# link to a file root alone may read; root's next run must not replace it.
if [ "$(id -u)" -eq 0 ]; then
  x="$work/X"
  mkdir -p "$x/ro" "$x/sh" && chmod 700 "$x/ro" && echo s >"$x/ro/f" && chmod 600 "$x/ro/f"
  chown nobody "$x/sh" && chmod 755 "$work" "$x"
  small=(--numbers 10 --mutate 0:1 --repeat 3 --max-generations 500)
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$experiment" --out "$x/sh/e" "${small[@]}" 2>/dev/null ||
    fail "nobody's experiment"
  setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
    "cd '$x/sh/e' && rm .lock summary.csv && ln -s '$x/ro/f' summary.csv" || fail "planting the link"
  expect "root in nobody's folder with a planted link" 2 "is not a plain file of this user" \
    "$experiment" --out "$x/sh/e" "${small[@]}"
  [ "$(cat "$x/ro/f")" = s ] || fail "root's run replaced the file behind the link"
  echo "the symbolic-link escape as root: $(cat "$work/err")"
else
  echo "SKIP: the symbolic-link escape needs root to make a second user's folder"
fi

# 4. A foreign journal is refused and kept; a folder that holds someone's
#    .lock or temporary is refused and they are kept.
"$experiment" --out "$work/other" "${args[@]}" --seed 9 2>/dev/null || fail "the other experiment"
cp -r "$work/good" "$work/a"
cp "$work/other/journal.csv" "$work/a/journal.csv"
before=$(md5sum <"$work/a/journal.csv")
expect "a foreign journal" 2 "is another experiment's journal" "$experiment" --out "$work/a" "${args[@]}"
[ "$before" = "$(md5sum <"$work/a/journal.csv")" ] || fail "the foreign journal was changed"
mkdir "$work/l" && echo "not a pid" >"$work/l/.lock"
expect "someone's .lock" 2 "holds '.lock' (not a file this tool left" "$experiment" --out "$work/l" "${args[@]}"
[ "$(cat "$work/l/.lock")" = "not a pid" ] || fail "someone's .lock was overwritten"
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$work/t" && echo theirs >"$work/t/runs.csv.tmp-1-2" && chown nobody "$work/t/runs.csv.tmp-1-2"
  expect "someone's temporary" 2 "holds 'runs.csv.tmp-1-2'" "$experiment" --out "$work/t" "${args[@]}"
  [ -e "$work/t/runs.csv.tmp-1-2" ] || fail "someone's temporary was removed"
fi

# 5. A .lock removed while a run goes on stops that run before it writes
#    anything more, with a line that says how to check for the other writer.
rm -rf "$work/r"
"$experiment" --out "$work/r" --numbers 60 --size 15 --repeat 12 --jobs 1 --max-generations 30000 >/dev/null 2>"$work/err-r" &
pid=$!
for _ in $(seq 100); do [ -e "$work/r/.lock" ] && break; sleep 0.05; done
rm -f "$work/r/.lock"
wait "$pid"
code=$?
[ "$code" -eq 1 ] && grep -q "was removed or replaced while this run held it" "$work/err-r" && grep -q fuser "$work/err-r" ||
  fail "a removed .lock: exit $code, '$(cat "$work/err-r")'"
[ -e "$work/r/summary.csv" ] && fail "a run whose .lock was removed wrote results"

# 6. Merge keeps a bounded number of files open: 300 one-run shards with
#    64 descriptors, equal to the whole experiment.
many=(--numbers 8 --variation 1:3 --mutate 0:9 --repeat 10 --max-generations 200)
"$experiment" --out "$work/whole" "${many[@]}" 2>/dev/null || fail "the whole experiment"
mkdir "$work/parts"
for i in $(seq 0 299); do
  "$experiment" --out "$work/parts/$i" "${many[@]}" --shard "$i/300" --jobs 1 2>/dev/null || fail "shard $i"
done
(ulimit -n 64 && "$experiment" merge --out "$work/merged" "$work"/parts/*) 2>"$work/err" ||
  fail "merge of 300 shards with 64 descriptors: $(cat "$work/err")"
source "$(dirname "$0")/../fingerprint.sh"
diff <(fingerprint "$work/whole") <(fingerprint "$work/merged") >/dev/null || fail "the merge of 300 shards differs"
tail -n +2 "$work/merged/journal.csv" | cut -d, -f1 | sort -n -c 2>/dev/null ||
  fail "the merged journal is not in run order"

# 7. The output's size before the first run; messages that name the fault.
expect "output past the limit" 2 "would take about 203.0 GB (10000000 settings, 10000000 runs), more than --max-output-size" \
  "$experiment" --out "$work/huge" --numbers 1:100 --size 0:99 --variation 1:100 --mutate 0:9 --repeat 1 --targets 0:999
[ -e "$work/huge" ] && fail "the refused experiment made its folder"
expect "a repeated option" 2 "--repeat given twice" "$experiment" --out "$work/x" --repeat 5 --repeat 6
expect "a repeated --out" 2 "--out given twice" "$experiment" --out "$work/x" --out "$work/y"
expect "an unknown option" 2 "unknown option '--colour' (see --help)" "$plot" --colour red "$work/good"
expect "a leading zero in --shard" 2 "got '01/2': numbers are written without leading zeros" \
  "$experiment" --out "$work/x" --shard 01/2
cp -r "$work/parts/0" "$work/p0" && cp -r "$work/parts/1" "$work/p1"
"$experiment" --out "$work/q1" "${many[@]}" --shard 1/300 --reference variation=2 2>/dev/null
expect "shards of another reference" 2 "different reference variation" \
  "$experiment" merge --out "$work/m2" "$work/p0" "$work/q1"

finish "experiment trust"
