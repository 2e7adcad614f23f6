#!/usr/bin/env bash
# The window in an X11 session: Qt's -geometry places and sizes it, and
# SIGTERM or SIGHUP during a search at N = 100, S = 100 close it as the close
# button does (exit code 0) within a second.
#   session_x11.sh RECHTECKE XWIN
set -u
app="$1" XWIN="$2"
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app "$app" -geometry 700x500+10+10
eval "$(xdotool getwindowgeometry --shell "$WIN")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "10,10,700,500" ] ||
  die "-geometry 700x500+10+10 gave the window at $X,$Y, $WIDTH x $HEIGHT"
echo "-geometry 700x500+10+10: the window at $X,$Y, $WIDTH x $HEIGHT"
kill "$APP_PID"
wait "$APP_PID"
APP_PID=""

for signal in TERM HUP; do
  start_app "$app"
  bar_to_max "$BAR_NUMBERS_Y"
  bar_to_max "$BAR_SIZE_Y"
  click_at "$CREATE_X" "$CREATE_Y"
  sleep 0.3
  shot "$E2E_WORK/a.png"
  sleep 0.3
  shot "$E2E_WORK/b.png"
  crop "$E2E_WORK/a.png" 409 393 32 32 "$E2E_WORK/a-pic.png"
  crop "$E2E_WORK/b.png" 409 393 32 32 "$E2E_WORK/b-pic.png"
  [ "$(differing_pixels "$E2E_WORK/a-pic.png" "$E2E_WORK/b-pic.png")" != "0" ] ||
    die "no search was running before SIG$signal"

  start=$(date +%s%N)
  kill -s "$signal" "$APP_PID"
  wait_for_exit 20 "1 s of SIG$signal"
  code=$EXIT_CODE
  echo "SIG$signal during a search at N 100, S 100: exit code $code after $((($(date +%s%N) - start) / 1000000)) ms"
  [ "$code" -eq 0 ] || { cat "$E2E_WORK/app.log" >&2; die "SIG$signal: exit code $code"; }
  no_sanitizer_report
done
echo "X11 session: all checks passed"
