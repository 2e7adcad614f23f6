#!/usr/bin/env bash
# Closing the window while a search at N = 100, S = 100 runs ends the program
# promptly and cleanly: exit code 0, no sanitizer report.
#   close_during_search.sh RECHTECKE XWIN
set -u
app="$1" XWIN="$2"
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app "$app"
bar_to_max "$BAR_NUMBERS_Y"
bar_to_max "$BAR_SIZE_Y"
click_at "$CREATE_X" "$CREATE_Y"
sleep 0.5
shot "$E2E_WORK/a.png"
sleep 0.5
shot "$E2E_WORK/b.png"
crop "$E2E_WORK/a.png" 409 393 32 32 "$E2E_WORK/a-pic.png"
crop "$E2E_WORK/b.png" 409 393 32 32 "$E2E_WORK/b-pic.png"
[ "$(differing_pixels "$E2E_WORK/a-pic.png" "$E2E_WORK/b-pic.png")" != "0" ] ||
  die "no search was running before the close"

close_and_wait 10
echo "closed during a search at N 100, S 100: exit code $EXIT_CODE after $CLOSE_MS ms"
[ "$EXIT_CODE" -eq 0 ] || { cat "$E2E_WORK/app.log" >&2; die "exit code $EXIT_CODE"; }
no_sanitizer_report
echo "close during search: all checks passed"
