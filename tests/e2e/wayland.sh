#!/usr/bin/env bash
# The window under Wayland: a headless weston, the program on Qt's Wayland
# platform, "Rechtecke erstellen" pressed through AT-SPI, and the finished
# picture in weston's screenshot equal pixel for pixel to rechtecke-trace's.
# Then weston goes away: the program ends with its one line and exit code 1.
#   wayland.sh RECHTECKE RECHTECKE_TRACE [SCREENSHOT_OUT]
set -u
app="$1" trace="$2" screenshot_out="${3:-}"
here="$(dirname "$0")"
source "$here/lib.sh"
python=/usr/bin/python3
unset DISPLAY
WESTON_PID="" LAUNCHER_PID="" BUS_PID=""
wayland_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null
  [ -n "$LAUNCHER_PID" ] && kill "$LAUNCHER_PID" 2>/dev/null
  [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null
  e2e_cleanup
}
trap wayland_cleanup EXIT

# A session bus of its own, and the AT-SPI bus on it.
dbus-daemon --session --fork --address="unix:path=$E2E_WORK/bus" --print-pid >"$E2E_WORK/bus.pid" ||
  die "no session bus"
BUS_PID=$(cat "$E2E_WORK/bus.pid")
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/bus"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_WORK/atspi.log" 2>&1 &
LAUNCHER_PID=$!

# weston on a socket of its own in the private XDG_RUNTIME_DIR.
socket="rechtecke-e2e-$$"
weston --backend=headless-backend.so --use-pixman --debug --socket="$socket" \
  --width=1280 --height=800 >"$E2E_WORK/weston.log" 2>&1 &
WESTON_PID=$!
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || die "weston did not start: $(tail -5 "$E2E_WORK/weston.log")"
export WAYLAND_DISPLAY="$socket"

"$trace" --png "$E2E_WORK/expected.png" >/dev/null || die "rechtecke-trace failed"
QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$app" >"$E2E_WORK/app.log" 2>&1 &
APP_PID=$!
"$python" "$here/wayland_press.py" || { cat "$E2E_WORK/app.log" >&2; die "pressing the button through AT-SPI failed"; }
# The last frame may reach the compositor a little after the status line
# changed: a few screenshots, until one shows the picture.
at=""
for try in $(seq 10); do
  rm -f "$E2E_WORK"/wayland-screenshot-*.png
  (cd "$E2E_WORK" && weston-screenshooter) >"$E2E_WORK/shooter.log" 2>&1 ||
    die "weston-screenshooter failed: $(cat "$E2E_WORK/shooter.log")"
  shot=$(ls "$E2E_WORK"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] || die "no screenshot"
  at=$("$python" "$here/find_picture.py" "$shot" "$E2E_WORK/expected.png") && break
  sleep 0.3
done
[ -n "$screenshot_out" ] && cp "$shot" "$screenshot_out"
[ -n "$at" ] || die "the finished picture is not in the screenshot (after $try tries)"
echo "the finished picture equals rechtecke-trace --png, at $at in weston's screenshot"

kill "$WESTON_PID"
wait "$WESTON_PID" 2>/dev/null
WESTON_PID=""
wait_for_exit 100 "5 s of the compositor"
code=$EXIT_CODE
line=$(grep '^rechtecke: ' "$E2E_WORK/app.log")
echo "weston stopped: exit code $code, '$line'"
[ "$code" -eq 1 ] || { cat "$E2E_WORK/app.log" >&2; die "exit code $code, wanted 1"; }
[ "$(grep -c '^rechtecke: ' "$E2E_WORK/app.log")" -eq 1 ] &&
  grep -q "connection to .*Wayland socket '$socket'" <<<"$line" ||
  { cat "$E2E_WORK/app.log" >&2; die "not the program's one line naming the socket"; }
grep -qi -e reinstall -e abort "$E2E_WORK/app.log" && die "Qt's abort text reached the user"
no_sanitizer_report
echo "wayland: all checks passed"
