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

# Prints the rows of FILE (or - for standard input) without its header,
# with only the columns NAME..., in that order, comma-separated: a CSV is
# read by its header's names, never by positions. A name the header lacks
# fails the caller's check (exit 2, naming it).
columns() {
  local file="$1"
  shift
  awk -F, -v names="$*" '
    NR == 1 {
      n = split(names, want, " ")
      for (i = 1; i <= NF; i++) at[$i] = i
      for (j = 1; j <= n; j++) if (!(want[j] in at)) { print "no column " want[j] > "/dev/stderr"; exit 2 }
      next
    }
    { line = $(at[want[1]]); for (j = 2; j <= n; j++) line = line "," $(at[want[j]]); print line }' "$file"
}
