#!/usr/bin/env bash
# Holds the project's C++ sources to .clang-format: with --check (what the
# test command runs) it lists every file that differs and fails; without it,
# formats them in place.
#   format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  differ=()
  for f in "${files[@]}"; do
    "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    printf 'format: %s differs from .clang-format\n' "${differ[@]}" >&2
    echo "format: ${#differ[@]} files differ; bash scripts/format.sh formats them" >&2
    exit 1
  fi
  echo "format: all ${#files[@]} files as .clang-format says"
else
  "$formatter" -i "${files[@]}"
fi
