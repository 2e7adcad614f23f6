#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the project's own
# sources (src, tools, bench, tests/support), using a build folder's compile commands
# (default: build). Any finding fails the run.
#   tidy.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
[ -f "$folder/compile_commands.json" ] || { echo "tidy: no $folder/compile_commands.json; build first" >&2; exit 2; }
files=$(git ls-files 'src/*.cpp' 'tools/*.cpp' 'bench/*.cpp' 'tests/support/*.cpp')
runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
# shellcheck disable=SC2086
"$runner" -quiet -p "$folder" -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option $files 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$folder/tidy.log" || true
if grep -E '(warning|error): ' "$folder/tidy.log" | grep -v -E '^[0-9]+ (warning|error)s? generated' >"$folder/tidy-findings.log"; then
  sort -u "$folder/tidy-findings.log"
  echo "tidy: $(sort -u "$folder/tidy-findings.log" | wc -l) findings (full output in $folder/tidy.log)" >&2
  exit 1
fi
echo "tidy: no findings in $(echo "$files" | wc -w) files"
