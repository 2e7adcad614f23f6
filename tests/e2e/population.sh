#!/usr/bin/env bash
# rechtecke --population in Xvfb: the window "Population" appears below the
# main window, a search started with a real click shows its ten layouts
# there, their totals as a screen reader reads them (AT-SPI) are the
# engine's (rechtecke-trace --population) at the search's end, and once it
# has finished the program uses no processor time, the window's timer
# included.
#   population.sh RECHTECKE RECHTECKE_TRACE XWIN [SCREENSHOT_OUT]
set -u
app="$1" trace="$2" XWIN="$3" screenshot_out="${4:-}"
here="$(dirname "$0")"
source "$here/lib.sh"
# Debian's python3, which has python3-pyatspi, whatever python3 is on PATH.
python=/usr/bin/python3

start_xvfb 1400x1200
start_atspi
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

# The search at the start values: its last row's ten totals.
expected=$("$trace" --population | tail -n1 | cut -d, -f5-)
read_totals=$("$python" "$here/population_check.py" rechtecke) || die "AT-SPI read failed: $read_totals"
[ "$read_totals" = "$expected" ] || die "the window's totals $read_totals are not the engine's $expected"
echo "population: the ten totals read through AT-SPI are the engine's: $read_totals"

close_and_wait 5
[ "$EXIT_CODE" -eq 0 ] || die "exit code $EXIT_CODE"
no_sanitizer_report
echo "population: all checks passed"
