#!/usr/bin/env bash
# Holds the project's C++ sources to .clang-format and its JavaScript to
# Prettier (.prettierrc.json) and ESLint (tests/web/eslint.config.mjs), and
# the page's scripts to the module's types (tsc --checkJs, web/tsconfig.json),
# all as tests/web's lockfile pins them: with --check (what the test command
# runs) it lists every file that differs or breaks a lint rule and fails;
# without it, formats them in place.
#   format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
# The JavaScript, with tests/web's packages (install-deps.sh --web, which
# the test command runs). A check without them fails: it could not look;
# formatting in place leaves the JavaScript alone and says so.
tools=tests/web/node_modules/.bin
mapfile -t scripts < <(git ls-files '*.js' '*.mjs')
javascript() {
  if [ ! -x "$tools/prettier" ] || [ ! -x "$tools/eslint" ] || [ ! -x "$tools/tsc" ]; then
    echo "format: the JavaScript needs Prettier, ESLint and TypeScript: bash scripts/install-deps.sh --web installs them" >&2
    [ "$1" = --check ] && return 1
    return 0
  fi
  "$tools/prettier" --log-level warn "$1" .prettierrc.json "${scripts[@]}" || return 1
  "$tools/eslint" --config tests/web/eslint.config.mjs "${scripts[@]}" || return 1
  # The page's scripts against the module's types (web/rechtecke.d.ts).
  "$tools/tsc" -p web/tsconfig.json || return 1
  echo "format: all ${#scripts[@]} JavaScript files as Prettier and ESLint say, the page's as web/rechtecke.d.ts types them"
}

if [ "${1:-}" = "--check" ]; then
  checked=0
  javascript --check || checked=1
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
  exit "$checked"
else
  "$formatter" -i "${files[@]}"
  javascript --write
fi
