#!/usr/bin/env bash
# Long runs of the trace tool keep their memory flat: the largest resident
# size after 10,000 generations at N = 100, S = 100 is that after 1,000, and
# 1,000 searches in one process need no more than 10. Under LeakSanitizer
# (the sanitizer build) any leak fails the run through the exit code.
set -u
trace="$1"
peak() {  # peak resident KiB of a trace run
  /usr/bin/time -f '%M' -o "$work/time" "$trace" --summary "$@" >"$work/out" 2>"$work/err" ||
    { cat "$work/err"; echo "FAIL: trace $* failed"; exit 1; }
  cat "$work/time"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

short=$(peak --numbers 100 --size 100 --max-generations 1000)
long=$(peak --numbers 100 --size 100 --max-generations 10000)
few=$(peak --runs 10)
many=$(peak --runs 1000)
echo "peak resident KiB: 1,000 generations $short, 10,000 generations $long; 10 runs $few, 1,000 runs $many"
status=0
((long - short <= 1024)) || { echo "FAIL: memory grew by $((long - short)) KiB over 9,000 generations"; status=1; }
((many - few <= 1024)) || { echo "FAIL: memory grew by $((many - few)) KiB over 990 runs"; status=1; }
exit $status
