#!/usr/bin/env bash
# Keyboard focus and screen readers, in Xvfb on a session bus with the AT-SPI
# bus: Tab, Tab, Tab shows which scroll bar has the focus (screenshot), the
# window's controls read right through AT-SPI, and the accessibility tests
# run again with Qt's AT-SPI bridge active, so the status line's
# announcements are counted.
#   atspi.sh RECHTECKE ACCESSIBILITY_TESTS XWIN [SCREENSHOT_OUT]
set -u
app="$1" qt_tests="$2" XWIN="$3" screenshot_out="${4:-}"
here="$(dirname "$0")"
source "$here/lib.sh"
# Debian's python3, which has python3-pyatspi, whatever python3 is on PATH.
python=/usr/bin/python3

start_xvfb
start_atspi

start_app "$app"
# Keys go to the window that has the input focus (there is no window
# manager to give it); the pointer rests on the picture.
xdotool mousemove $((WIN_X + 200)) $((WIN_Y + 200))
xdotool windowfocus --sync "$WIN"
sleep 0.3
shot "$E2E_WORK/before.png"
key Tab Tab Tab
sleep 0.3
shot "$E2E_WORK/tabbed.png"
[ -n "$screenshot_out" ] && cp "$E2E_WORK/tabbed.png" "$screenshot_out"
# Only the mutate bar (the third stop after the create button) changed.
bar=(137 16 464 232)
for region in "137 16 464 64" "137 16 464 120" "137 16 464 176" "409 393 32 32"; do
  # shellcheck disable=SC2086
  crop "$E2E_WORK/before.png" $region "$E2E_WORK/a.png"
  # shellcheck disable=SC2086
  crop "$E2E_WORK/tabbed.png" $region "$E2E_WORK/b.png"
  [ "$(differing_pixels "$E2E_WORK/a.png" "$E2E_WORK/b.png")" = "0" ] || die "region $region changed on Tab"
done
crop "$E2E_WORK/before.png" "${bar[@]}" "$E2E_WORK/a.png"
crop "$E2E_WORK/tabbed.png" "${bar[@]}" "$E2E_WORK/b.png"
marked=$(differing_pixels "$E2E_WORK/a.png" "$E2E_WORK/b.png")
[ "$marked" -gt 20 ] || die "the focused mutate bar shows no mark ($marked pixels differ)"
echo "focus mark: $marked pixels of the mutate bar"

"$python" "$here/atspi_check.py" rechtecke || die "AT-SPI check failed"
close_and_wait 5
[ "$EXIT_CODE" -eq 0 ] || die "exit code $EXIT_CODE"

QT_QPA_PLATFORM=xcb "$qt_tests" >"$E2E_WORK/qt.log" 2>&1 || { cat "$E2E_WORK/qt.log"; die "accessibility tests failed on xcb"; }
grep -q '^SKIP' "$E2E_WORK/qt.log" && { cat "$E2E_WORK/qt.log"; die "a test skipped although the AT-SPI bridge is there"; }
echo "atspi: all checks passed"
