#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into a build folder of their own, and runs each
# for SECONDS from a copy of its seed corpus. Any crash, sanitizer report or
# leak fails the run; the input that caused it is left in FOLDER/crashes/,
# to be added to tests/fuzz/corpus/ as a regression case once mended.
#   fuzz.sh [FOLDER] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build-fuzz}"
seconds="${2:-30}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g"
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DRECHTECKE_FUZZ=ON -DRECHTECKE_BUILD_TESTS=OFF -DRECHTECKE_BUILD_BENCH=OFF \
  -DRECHTECKE_WERROR=OFF >/dev/null
targets=(journal experiment_json value_list merge link)
cmake --build "$folder" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
rm -rf "$folder/crashes"
mkdir -p "$folder/crashes"
for target in "${targets[@]}"; do
  corpus="$folder/corpus-$target"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  if [ "$target" = link ]; then
    python3 tests/fuzz/link_corpus.py "$corpus" >/dev/null
  else
    cp tests/fuzz/corpus/"$target"/* "$corpus/"
  fi
  log="$folder/fuzz-$target.log"
  if ! "$folder/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$folder/crashes/$target-" "$corpus" 2>"$log"; then
    tail -40 "$log"
    echo "fuzz: fuzz_$target failed; its input is in $folder/crashes/" >&2
    exit 1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  echo "fuzz_$target: $runs executions in $seconds s, no crash, no report, no leak"
done
