#!/usr/bin/env bash
# rechtecke --population in Xvfb: the window "Population" appears below the
# main window, a search started with a real click shows its ten layouts
# there, and once it has finished the program uses no processor time, the
# window's timer included.
#   population.sh RECHTECKE XWIN [SCREENSHOT_OUT]
set -u
app="$1" XWIN="$2" screenshot_out="${3:-}"
source "$(dirname "$0")/lib.sh"

start_xvfb 1400x1200
start_app "$app" --population
population=$(timeout 20 xdotool search --sync --onlyvisible --name '^Population$' | head -n1)
[ -n "$population" ] || die "no window \"Population\" appeared"
eval "$(xdotool getwindowgeometry --shell "$population")"
[ "$Y" -ge $((WIN_Y + 400)) ] || die "\"Population\" at y $Y is not below Form1 (y $WIN_Y)"
"$IMPORT" -silent -window "$population" "$E2E_WORK/population-start.png"

click_at "$CREATE_X" "$CREATE_Y"
sleep 2
expect_idle "$APP_PID" "after the search finished, with the population window open"
"$IMPORT" -silent -window "$population" "$E2E_WORK/population-done.png"
[ "$(differing_pixels "$E2E_WORK/population-start.png" "$E2E_WORK/population-done.png")" -gt 5000 ] ||
  die "the window shows no layouts after the search"
[ -n "$screenshot_out" ] && cp "$E2E_WORK/population-done.png" "$screenshot_out"

close_and_wait 5
[ "$EXIT_CODE" -eq 0 ] || die "exit code $EXIT_CODE"
no_sanitizer_report
echo "population: all checks passed"
