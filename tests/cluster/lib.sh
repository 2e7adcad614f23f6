# Helpers for the tests against running services; source this file from a
# test whose first argument is the experiment tool. It sets `experiment` to
# the tool's absolute path and puts its folder first on PATH, `here` to the
# test's folder, `start` to the start time, and CLUSTER_WORK (and `t`) to a
# fresh folder; it stops every daemon named in CLUSTER_PIDFILES on exit (also
# when a test fails) and removes the folder.

experiment="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)"
start=$(date +%s%N)
export PATH="$(dirname "$experiment"):$PATH"
source "$here/../fingerprint.sh"

CLUSTER_WORK=$(mktemp -d)
t="$CLUSTER_WORK"
chmod 0755 "$CLUSTER_WORK"
CLUSTER_PIDFILES=()

cluster_cleanup() {
  for pidfile in "${CLUSTER_PIDFILES[@]}"; do
    [ -s "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null
  done
  sleep 0.2
  for pidfile in "${CLUSTER_PIDFILES[@]}"; do
    [ -s "$pidfile" ] && kill -9 "$(cat "$pidfile")" 2>/dev/null
  done
  rm -rf "$CLUSTER_WORK"
}
trap cluster_cleanup EXIT

die() {
  echo "FAIL: $*" >&2
  exit 1
}

# A TCP port on 127.0.0.1 that nothing listens on now.
spare_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
