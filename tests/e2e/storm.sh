#!/usr/bin/env bash
# An input storm on the built program in Xvfb: random clicks, drags, keys,
# entries of a scroll bar's context menu and buttons held in the trough, on
# both buttons and all four scroll bars, searches created and deleted
# while they run, N and S changed mid-run, the window closed at the end.
# The program must stay alive, answer a ping within a second throughout,
# keep its resident memory flat after warm-up, and end with exit code 0.
#   storm.sh RECHTECKE XWIN [SEED] [SECONDS] [MEMORY_CHECK]
# MEMORY_CHECK "no" leaves the memory bound out: under AddressSanitizer freed
# memory waits in a quarantine of up to 256 MB, so the resident size follows
# the churn of allocations, not what the program holds; LeakSanitizer checks
# that at exit instead.
set -u
app="$1" XWIN="$2" seed="${3:-4711}" seconds="${4:-60}" memory_check="${5:-yes}"
source "$(dirname "$0")/lib.sh"
echo "storm: seed $seed, $seconds s (replay: storm.sh RECHTECKE XWIN $seed $seconds)"
RANDOM=$seed

start_xvfb
start_app "$app"

bars=("$BAR_NUMBERS_Y" "$BAR_SIZE_Y" "$BAR_VARIATION_Y" "$BAR_MUTATE_Y")
keys=(Left Right Up Down Prior Next Home End)
pick() { echo $((RANDOM % $1)); }
bar_y() { echo "${bars[$(pick 4)]}"; }

act() {
  local r=$((RANDOM % 100)) y x
  if ((r < 14)); then
    click_at "$CREATE_X" "$CREATE_Y"
  elif ((r < 22)); then
    click_at "$DELETE_X" "$DELETE_Y"
  elif ((r < 42)); then  # an arrow button
    y=$(bar_y)
    if ((RANDOM % 2)); then x=$((BAR_LEFT + 6)); else x=$((BAR_LEFT + BAR_WIDTH - 6)); fi
    click_at "$x" "$y"
  elif ((r < 56)); then  # anywhere on a bar: trough or thumb
    click_at $((BAR_LEFT + 16 + $(pick $((BAR_WIDTH - 32))))) "$(bar_y)"
  elif ((r < 66)); then  # a drag
    y=$(bar_y)
    xdotool mousemove $((WIN_X + BAR_LEFT + 16 + $(pick 105))) $((WIN_Y + y)) mousedown 1 \
      mousemove $((WIN_X + BAR_LEFT + $(pick $((BAR_WIDTH + 60))))) $((WIN_Y + y)) mouseup 1
  elif ((r < 70)); then  # a bar's context menu: an entry, or Escape
    xdotool mousemove $((WIN_X + BAR_LEFT + 16 + $(pick 105))) $((WIN_Y + $(bar_y))) click 3
    sleep 0.1
    if ((RANDOM % 5)); then
      for _ in $(seq 0 $(pick 7)); do key Down; done
      key Return
    else
      key Escape
    fi
  elif ((r < 72)); then  # the button held in the trough
    xdotool mousemove $((WIN_X + BAR_LEFT + 16 + $(pick 105))) $((WIN_Y + $(bar_y))) mousedown 1
    sleep "0.$((5 + $(pick 5)))"
    xdotool mouseup 1
  elif ((r < 86)); then  # keys on the focused control
    key "${keys[$(pick 8)]}"
  elif ((r < 92)); then
    key Tab
  elif ((r < 95)); then
    key space
  else
    sleep 0.3
  fi
  ((RANDOM % 4 == 0)) && sleep "0.0$(pick 10)"
  return 0
}

start=$SECONDS
actions=0
pings=0
worst_ping=0
baseline=""
rss_start=$(rss_kib "$APP_PID")
rss_max_after=0
while ((SECONDS - start < seconds)); do
  act
  actions=$((actions + 1))
  if ((actions % 20 == 0)); then
    kill -0 "$APP_PID" 2>/dev/null || die "the program died after $actions actions"
    ms=$("$XWIN" ping "$WIN" 1000) || die "no answer within a second after $actions actions"
    pings=$((pings + 1))
    ((ms > worst_ping)) && worst_ping=$ms
    rss=$(rss_kib "$APP_PID")
    if [ -z "$baseline" ] && ((SECONDS - start >= seconds / 4)); then
      baseline=$rss
    elif [ -n "$baseline" ] && ((rss > rss_max_after)); then
      rss_max_after=$rss
    fi
  fi
done
rss_end=$(rss_kib "$APP_PID")
echo "actions: $actions; pings: $pings, slowest answer $worst_ping ms"
echo "resident KiB: start $rss_start, after warm-up $baseline, highest after $rss_max_after, end $rss_end"
[ -n "$baseline" ] || die "the storm ended before its warm-up"
growth=$((rss_max_after - baseline))
if [ "$memory_check" = yes ]; then
  ((growth <= 8192)) || die "resident memory grew by $growth KiB after warm-up"
else
  echo "memory bound not checked (sanitizer build)"
fi

close_and_wait 10
echo "closed: exit code $EXIT_CODE after $CLOSE_MS ms"
[ "$EXIT_CODE" -eq 0 ] || { tail -20 "$E2E_WORK/app.log" >&2; die "exit code $EXIT_CODE"; }
no_sanitizer_report
echo "storm: all checks passed"
