# Helpers for driving the built program in a real X server (Xvfb).
# Source this file; it sets E2E_WORK to a fresh folder and cleans up on exit.

E2E_WORK=$(mktemp -d)
export XDG_RUNTIME_DIR="$E2E_WORK/xdg"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
XVFB_PID=""
APP_PID=""
CONVERT=/usr/bin/convert   # ImageMagick itself, whatever else is on PATH
COMPARE=/usr/bin/compare
IMPORT=/usr/bin/import

e2e_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT

die() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display (screen size $1, 1024x768 unless given) and
# exports DISPLAY.
start_xvfb() {
  local fdfile="$E2E_WORK/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$fdfile" 2>"$E2E_WORK/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  [ -s "$fdfile" ] || die "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
  export DISPLAY=":$(head -n1 "$fdfile")"
}

# Starts the program and waits for its window; sets APP_PID, WIN, WIN_X, WIN_Y.
# A session bus with the AT-SPI bus on it, for Qt's accessibility bridge;
# both stopped by their pids when the test ends, however it ends.
start_atspi() {
  eval "$(dbus-launch --sh-syntax 2>/dev/null || true)"
  if [ -z "${DBUS_SESSION_BUS_PID:-}" ]; then
    local bus="$E2E_WORK/bus"
    dbus-daemon --session --fork --address="unix:path=$bus" --print-pid >"$E2E_WORK/bus.pid" ||
      die "no session bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus"
    DBUS_SESSION_BUS_PID=$(cat "$E2E_WORK/bus.pid")
  fi
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_WORK/atspi.log" 2>&1 &
  ATSPI_LAUNCHER=$!
  trap 'kill "$ATSPI_LAUNCHER" "$DBUS_SESSION_BUS_PID" 2>/dev/null; e2e_cleanup' EXIT
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

start_app() {
  "$@" >"$E2E_WORK/app.log" 2>&1 &
  APP_PID=$!
  WIN=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
  [ -n "$WIN" ] || die "no window appeared: $(cat "$E2E_WORK/app.log")"
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  WIN_X=$X
  WIN_Y=$Y
  sleep 0.3  # the first paint
}

# Clicks at a point of the window's client area with real pointer events.
click_at() {
  xdotool mousemove $((WIN_X + $1)) $((WIN_Y + $2)) click 1
}

# Screenshot of the window's client area into $1.
shot() {
  "$IMPORT" -silent -window "$WIN" "$1"
}

# crop IN W H X Y OUT
crop() {
  "$CONVERT" "$1" -crop "$2x$3+$4+$5" +repage "$6"
}

# Number of differing pixels between two pictures of the same size.
differing_pixels() {
  "$COMPARE" -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# The distinct colours of a picture, one "#RRGGBB" per line.
colours() {
  "$CONVERT" "$1" -unique-colors -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | sort -u
}

# Processor time of a process in clock ticks (user + system).
cpu_ticks() {
  awk '{print $14 + $15}' "/proc/$1/stat"
}

# Resident memory of a process in KiB.
rss_kib() {
  awk '/^VmRSS:/ {print $2}' "/proc/$1/status"
}

# Fails unless process $1 uses (almost) no processor time over 3 s; $2 says
# when.
expect_idle() {
  local before after used
  before=$(cpu_ticks "$1")
  sleep 3
  after=$(cpu_ticks "$1")
  used=$((after - before))
  echo "processor time $2 over 3 s: $used ticks of $(getconf CLK_TCK) per second"
  [ "$used" -le 2 ] || die "the program kept the processor busy $2 ($used ticks in 3 s)"
}

# Presses keys with real key events; they go to the window under the
# pointer and there to the control that has the focus.
key() {
  xdotool key "$@"
}

# Places of the controls in client pixels (centres unless said otherwise).
CREATE_X=$((464 + 68)) CREATE_Y=$((32 + 12))
DELETE_X=$((464 + 68)) DELETE_Y=$((400 + 12))
BAR_LEFT=464 BAR_WIDTH=137
BAR_NUMBERS_Y=$((64 + 8)) BAR_SIZE_Y=$((120 + 8)) BAR_VARIATION_Y=$((176 + 8)) BAR_MUTATE_Y=$((232 + 8))

# Gives a scroll bar the focus (a click on its left arrow) and sends it End.
bar_to_max() {
  click_at $((BAR_LEFT + 5)) "$1"
  key End
}

# Waits up to $1 twentieths of a second for the program to end, and fails
# with "the program did not end within $2" if it does not; sets EXIT_CODE.
wait_for_exit() {
  for _ in $(seq "$1"); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$APP_PID" 2>/dev/null && die "the program did not end within $2"
  wait "$APP_PID"
  EXIT_CODE=$?
  APP_PID=""
}

# Asks the window to close and waits up to $1 seconds for the program to
# end; sets EXIT_CODE and CLOSE_MS.
close_and_wait() {
  local start end
  start=$(date +%s%N)
  "$XWIN" close "$WIN"
  wait_for_exit $(($1 * 20)) "$1 s of closing its window"
  end=$(date +%s%N)
  CLOSE_MS=$(((end - start) / 1000000))
}

# Fails when the program's output holds a sanitizer report.
no_sanitizer_report() {
  if grep -q -E 'AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:' "$E2E_WORK/app.log"; then
    cat "$E2E_WORK/app.log" >&2
    die "sanitizer report"
  fi
}
