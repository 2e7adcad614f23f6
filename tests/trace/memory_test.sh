#!/usr/bin/env bash
# Long runs of the trace tool keep their memory flat: the largest resident
# size after 10,000 generations at N = 100, S = 100 is that after 1,000, and
# 1,000 searches in one process need no more than 10. Under LeakSanitizer
# (the sanitizer build) any leak fails the run through the exit code. Rows
# leave as they are made: 20 runs of per-generation rows (2 MB of CSV) peak
# no higher than one.
#   memory_test.sh TRACE [rows]   (rows: also the 20-run check, long under sanitizers)
set -u
trace="$1"
rows="${2:-rows}"
peak() {  # peak resident KiB of a trace run
  /usr/bin/time -f '%M' -o "$work/time" "$trace" "$@" >"$work/out" 2>"$work/err" ||
    { cat "$work/err"; echo "FAIL: trace $* failed"; exit 1; }
  cat "$work/time"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

short=$(peak --summary --numbers 100 --size 100 --max-generations 1000)
long=$(peak --summary --numbers 100 --size 100 --max-generations 10000)
few=$(peak --summary --runs 10)
many=$(peak --summary --runs 1000)
one=0 twenty=0
if [ "$rows" = rows ]; then
  one=$(peak --no-draw --numbers 100 --size 30 --max-generations 5000)
  twenty=$(peak --no-draw --numbers 100 --size 30 --max-generations 5000 --runs 20)
fi
echo "peak resident KiB: 1,000 generations $short, 10,000 generations $long; 10 runs $few, 1,000 runs $many;" \
  "rows of 1 run $one, of 20 runs $twenty"
status=0
((long - short <= 1024)) || { echo "FAIL: memory grew by $((long - short)) KiB over 9,000 generations"; status=1; }
((many - few <= 1024)) || { echo "FAIL: memory grew by $((many - few)) KiB over 990 runs"; status=1; }
((twenty - one <= 1024)) || { echo "FAIL: memory grew by $((twenty - one)) KiB with the rows of 19 more runs"; status=1; }
exit $status
