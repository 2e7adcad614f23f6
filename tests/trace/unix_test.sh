#!/usr/bin/env bash
# The trace tool in a shell: rows leave as they are made, failed writes are
# reported, interrupts keep what was made, and --png writes only regular
# files by the project's one file rule. Never aims at the real /dev/null or
# /dev/full as a --png target; devices are made inside the temporary folder.
set -u
trace="$1"
source "$(dirname "$0")/../shell_lib.sh"
now_ms() { date +%s%3N; }

# head -1 on a search that would run for minutes ends the pipeline at once.
start=$(now_ms)
first=$(timeout 60 bash -c "'$trace' --numbers 100 --size 100 --max-generations 1000000 | head -1")
elapsed=$(($(now_ms) - start))
[ "$first" = "run,generation,best_index,best_total" ] || fail "head -1 read '$first'"
((elapsed < 10000)) || fail "head -1 took $elapsed ms"

# With SIGPIPE ignored by the caller the tool still ends quietly.
(trap '' PIPE; "$trace" --numbers 100 --size 100 --max-generations 100000 2>"$work/err" | head -1 >/dev/null)
[ -s "$work/err" ] && fail "a reader that went away left a message: $(cat "$work/err")"

# An interrupt leaves every row made so far on stdout, whole, and the tool
# ends as the signal would.
"$trace" --numbers 100 --size 100 --max-generations 1000000 >"$work/rows" 2>"$work/err" &
pid=$!
sleep 1.5
kill -INT "$pid"
wait "$pid"
code=$?
rows=$(($(wc -l <"$work/rows") - 1))
[ "$code" -eq 130 ] || fail "SIGINT: exit code $code, wanted 130"
((rows > 10)) || fail "SIGINT: only $rows rows on stdout"
[ "$(tail -c1 "$work/rows" | od -An -c | tr -d ' ')" = '\n' ] || fail "SIGINT: last row cut"
[ "$(tail -n1 "$work/rows" | cut -d, -f2)" = "$rows" ] || fail "SIGINT: rows not consecutive"

# Failed writes to stdout: one line on stderr, exit 1, for every output.
while read -r label args; do
  [ -z "$label" ] && continue
  for redirect in full closed; do
    # shellcheck disable=SC2086
    if [ "$redirect" = full ]; then
      "$trace" $args >/dev/full 2>"$work/err"
    else
      "$trace" $args >&- 2>"$work/err"
    fi
    code=$?
    [ "$code" -eq 1 ] || fail "$label to $redirect stdout: exit $code, wanted 1"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "standard output" "$work/err" ||
      fail "$label to $redirect stdout: stderr '$(cat "$work/err")'"
  done
done <<'CASES'
summary --summary --numbers 5
rows --numbers 5
help --help
version --version
CASES

# --png targets: (what stands there) (expected exit) (check afterwards)
mkfifo "$work/fifo"
printf 'old' >"$work/private.png"
chmod 0600 "$work/private.png"
printf 'old' >"$work/pointed.png"
ln -s pointed.png "$work/link.png"
ln -s missing.png "$work/dangling.png"
mkdir "$work/folder.png"
targets=(fifo folder.png link.png dangling.png private.png)
if [ "$(id -u)" -eq 0 ]; then
  mknod "$work/device" c 1 3   # what /dev/null is, but ours
  targets+=(device)
fi
for t in "${targets[@]}"; do
  "$trace" --numbers 3 --png "$work/$t" >"$work/out" 2>"$work/err"
  code=$?
  case "$t" in
    fifo | folder.png | device)
      [ "$code" -eq 2 ] || fail "--png $t: exit $code, wanted 2"
      [ -s "$work/out" ] && fail "--png $t: printed rows although refused"
      [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--png $t: $(wc -l <"$work/err") stderr lines"
      ;;
    *) [ "$code" -eq 0 ] || fail "--png $t: exit $code: $(cat "$work/err")" ;;
  esac
done
[ -p "$work/fifo" ] || fail "the FIFO was replaced"
[ -d "$work/folder.png" ] || fail "the folder was replaced"
[ ! -e "$work/device" ] || [ -c "$work/device" ] || fail "the device was replaced"
[ -L "$work/link.png" ] || fail "the symbolic link was replaced"
[ "$(head -c4 "$work/pointed.png" | tail -c3)" = "PNG" ] || fail "the link's target holds no PNG"
[ -L "$work/dangling.png" ] && [ -s "$work/missing.png" ] || fail "a dangling link was not written through"
[ "$(stat -c %a "$work/private.png")" = "600" ] || fail "0600 file came back $(stat -c %a "$work/private.png")"
[ "$(head -c4 "$work/private.png" | tail -c3)" = "PNG" ] || fail "the 0600 file holds no PNG"
(umask 027; "$trace" --numbers 3 --png "$work/new.png" >/dev/null)
[ "$(stat -c %a "$work/new.png")" = "640" ] || fail "new file under umask 027 is $(stat -c %a "$work/new.png")"
leftovers=$(find "$work" -name '*.tmp-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers temporary files left"

finish "trace unix manners (${#targets[@]} --png targets)"
