#!/usr/bin/env bash
# The program's command line, without a display: --help and --version print
# and exit 0 (also where no display is), a wrong argument is one line and
# exit 2, and a start without a display is one line naming the way out and
# exit 1 instead of Qt's abort. Nothing here opens a window.
set -u
app="$1"
version="$2"
source "$(dirname "$0")/../shell_lib.sh"
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

headless "$app" --help >"$work/out" 2>"$work/err" || fail "--help exited $?"
grep -q -- '--history' "$work/out" || fail "--help does not mention --history"
[ -s "$work/err" ] && fail "--help wrote to stderr: $(cat "$work/err")"
headless "$app" --version >"$work/out" || fail "--version failed"
[ "$(cat "$work/out")" = "rechtecke $version" ] || fail "--version printed '$(cat "$work/out")'"
headless "$app" --help >/dev/full 2>"$work/err"
[ $? -eq 1 ] && grep -q "standard output" "$work/err" || fail "--help to a full disk: $(cat "$work/err")"

for args in "--bogus" "-x" "extra" "--history=yes"; do
  # shellcheck disable=SC2086
  headless "$app" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 2 ] || fail "'$args' exited $code, wanted 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args': $(wc -l <"$work/err") stderr lines: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$args' printed to stdout"
done

for args in "" "--history"; do
  # shellcheck disable=SC2086
  headless "$app" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 1 ] || fail "no display, '$args': exit $code, wanted 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "no display: $(wc -l <"$work/err") stderr lines"
  grep -q "no display" "$work/err" && grep -q "rechtecke-trace" "$work/err" ||
    fail "no display: the message does not name the problem and the way out: $(cat "$work/err")"
done

finish "rechtecke command line"
