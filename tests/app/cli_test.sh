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

# Every way a window can fail to open: one line of the program's own naming
# what was tried, exit code 1, nothing of Qt's abort text.
while IFS='|' read -r what names environment args; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" $environment \
    "$app" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 1 ] || fail "$what: exit $code, wanted 1: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: $(wc -l <"$work/err") stderr lines: $(cat "$work/err")"
  grep -q "^rechtecke: .*$names.*rechtecke-trace" "$work/err" ||
    fail "$what: the line does not name '$names' and the way out: $(cat "$work/err")"
  grep -qi -e reinstall -e abort "$work/err" && fail "$what: Qt's text reached the user: $(cat "$work/err")"
  echo "$what: $(cat "$work/err")"
done <<'CASES'
unset|DISPLAY and WAYLAND_DISPLAY are unset||
unreachable X display|X display ':999'|DISPLAY=:999|
unreachable X display by -display|X display ':998'||-platform xcb -display :998
dead Wayland socket|Wayland socket 'rechtecke-no-such-socket'|QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=rechtecke-no-such-socket|
unknown platform|platform 'nonexistent'||-platform nonexistent
CASES

# Qt's own options pass the check for wrong arguments (and then meet the
# missing display like any start).
for args in "-geometry 700x500+10+10" "-name x" "-title x" "-display :5" "-sync" "-visual TrueColor" \
  "-platformtheme x" "-plugin x" "-reverse" "-style Fusion" "--qwindowtitle x"; do
  # shellcheck disable=SC2086
  headless "$app" $args >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -eq 1 ] || fail "Qt's option '$args': exit $code, wanted 1 (no display): $(cat "$work/err")"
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
