#!/usr/bin/env bash
# rechtecke --history in Xvfb: both windows appear, a search started with a
# real click draws its curve in "Verlauf", and once it has finished the
# program uses no processor time, chart timer included.
#   history.sh RECHTECKE XWIN [SCREENSHOT_OUT]
set -u
app="$1" XWIN="$2" screenshot_out="${3:-}"
source "$(dirname "$0")/lib.sh"

start_xvfb 1400x800
start_app "$app" --history
history=$(timeout 20 xdotool search --sync --onlyvisible --name '^Verlauf$' | head -n1)
[ -n "$history" ] || die "no window \"Verlauf\" appeared"
eval "$(xdotool getwindowgeometry --shell "$history")"
[ "$X" -ge $((WIN_X + 600)) ] || die "\"Verlauf\" at x $X is not beside Form1 (x $WIN_X)"
"$IMPORT" -silent -window "$history" "$E2E_WORK/history-start.png"

# Larger squares: a search long enough to see the curve fall.
bar_to_max "$BAR_NUMBERS_Y"
for _ in 1 2 3; do click_at $((BAR_LEFT + 5)) "$BAR_NUMBERS_Y"; done   # N 97
click_at "$CREATE_X" "$CREATE_Y"
sleep 1
"$IMPORT" -silent -window "$history" "$E2E_WORK/history-running.png"
[ "$(differing_pixels "$E2E_WORK/history-start.png" "$E2E_WORK/history-running.png")" -gt 1000 ] ||
  die "the chart did not change while the search ran"
click_at "$DELETE_X" "$DELETE_Y"

# A search that ends: the start values.
click_at $((BAR_LEFT + 5)) "$BAR_NUMBERS_Y"
key Home
for _ in $(seq 19); do click_at $((BAR_LEFT + BAR_WIDTH - 5)) "$BAR_NUMBERS_Y"; done   # back to 20
click_at "$CREATE_X" "$CREATE_Y"
sleep 2
expect_idle "$APP_PID" "after the search finished, with the history window open"
"$IMPORT" -silent -window "$history" "$E2E_WORK/history-done.png"
[ -n "$screenshot_out" ] && cp "$E2E_WORK/history-done.png" "$screenshot_out"

close_and_wait 5
[ "$EXIT_CODE" -eq 0 ] || die "exit code $EXIT_CODE"
no_sanitizer_report
echo "history: all checks passed"
