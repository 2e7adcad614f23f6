# Helpers for the shell tests of the command lines; source this file.
# A temporary folder in $work that goes away on exit, failures counted
# rather than fatal, and one verdict at the end.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Prints "WHAT: all checks passed" when nothing failed, and exits with the
# verdict.
finish() {
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit $((failures > 0))
}
