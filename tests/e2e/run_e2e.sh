#!/usr/bin/env bash
# The built program in Xvfb with real input: start, "Rechtecke erstellen",
# the finished search compared pixel for pixel with rechtecke-trace, the
# processor use of the finished program, "Rechtecke löschen", closing.
#   run_e2e.sh RECHTECKE TRACE XWIN [SCREENSHOT_OUT]
set -u
app="$1" trace="$2" XWIN="$3" screenshot_out="${4:-}"
source "$(dirname "$0")/lib.sh"

start_xvfb
start_app "$app"
echo "window $WIN at $WIN_X,$WIN_Y on $DISPLAY"

# Picture area and the two labels whose texts change, in client pixels.
pic=(409 393 32 32)
area=(119 16 467 312)
ready=(140 16 467 352)

shot "$E2E_WORK/start.png"
crop "$E2E_WORK/start.png" "${area[@]}" "$E2E_WORK/start-area.png"
crop "$E2E_WORK/start.png" "${ready[@]}" "$E2E_WORK/start-ready.png"
crop "$E2E_WORK/start.png" "${pic[@]}" "$E2E_WORK/start-pic.png"
[ "$(colours "$E2E_WORK/start-pic.png")" = "#000000" ] || die "picture area not black at start"

"$trace" --png "$E2E_WORK/expected.png" >"$E2E_WORK/expected.csv" || die "trace failed"
generations=$(($(wc -l <"$E2E_WORK/expected.csv") - 1))
final_total=$(tail -n1 "$E2E_WORK/expected.csv" | cut -d, -f4)
echo "trace: $generations generations, final total $final_total"

click_at "$CREATE_X" "$CREATE_Y"   # Rechtecke erstellen
finished=""
for _ in $(seq 300); do
  shot "$E2E_WORK/now.png"
  crop "$E2E_WORK/now.png" "${pic[@]}" "$E2E_WORK/now-pic.png"
  if [ "$(differing_pixels "$E2E_WORK/now-pic.png" "$E2E_WORK/expected.png")" = "0" ]; then
    finished=yes
    break
  fi
  sleep 0.1
done
[ -n "$finished" ] || die "the picture never became the trace's final picture"
echo "picture area equals rechtecke-trace --png, pixel for pixel"

# The status line is white again ("Programm bereit"): the same pixels as at start.
sleep 0.2
shot "$E2E_WORK/done.png"
crop "$E2E_WORK/done.png" "${ready[@]}" "$E2E_WORK/done-ready.png"
[ "$(differing_pixels "$E2E_WORK/done-ready.png" "$E2E_WORK/start-ready.png")" = "0" ] ||
  die "status line does not read \"Programm bereit\" in white"
[ -n "$screenshot_out" ] && cp "$E2E_WORK/done.png" "$screenshot_out"

# A finished or cleared search uses no processor time.
expect_idle "$APP_PID" "after the search finished"

click_at "$DELETE_X" "$DELETE_Y"   # Rechtecke löschen
sleep 0.3
shot "$E2E_WORK/deleted.png"
crop "$E2E_WORK/deleted.png" "${pic[@]}" "$E2E_WORK/deleted-pic.png"
crop "$E2E_WORK/deleted-pic.png" 407 391 1 1 "$E2E_WORK/inside.png"
[ "$(colours "$E2E_WORK/inside.png")" = "#000000" ] || die "picture not blank after delete"
for edge in "409 1 0 0" "409 1 0 392" "1 393 0 0" "1 393 408 0"; do
  # shellcheck disable=SC2086
  crop "$E2E_WORK/deleted-pic.png" $edge "$E2E_WORK/edge.png"
  [ "$(colours "$E2E_WORK/edge.png")" = "#008000" ] || die "no green frame after delete"
done
crop "$E2E_WORK/deleted.png" "${area[@]}" "$E2E_WORK/deleted-area.png"
[ "$(differing_pixels "$E2E_WORK/deleted-area.png" "$E2E_WORK/start-area.png")" = "0" ] ||
  die "total does not read 0 after delete"
echo "after delete: blank picture with green frame, total 0"
expect_idle "$APP_PID" "after the delete"

close_and_wait 5
[ "$EXIT_CODE" -eq 0 ] || die "the program exited with $EXIT_CODE"
echo "closed: exit code 0"
echo "e2e: all checks passed"
