#!/bin/bash
# An experiment split into SHARDS shards that GNU parallel runs on other
# machines over SSH, each shard's folder brought back here:
#
#   examples/parallel-ssh.sh 16 4/host1,4/host2 --numbers 22 --mutate 0:10 --repeat 1000
#   rechtecke-experiment merge --out n22 part*
#
# SSHLOGINS is parallel's --sshlogin list (JOBS/HOST,...); the remaining
# arguments are the experiment's. Each shard runs with --jobs 1; a host runs
# JOBS of them at a time, each over an SSH connection of its own, so keep
# JOBS below the host's sshd MaxStartups (10 by default) or sshd refuses the
# connections past it. A failed shard is tried again on another host
# (RECHTECKE_RETRIES, default 3), and every try is written to a job log
# (RECHTECKE_JOBLOG, default parallel-ssh.joblog).
#
# The script exits 0 only when every shard is back complete, and otherwise
# names those that are not. Run the same command again (with the hosts that
# live) and it sends only those: a shard already back is not sent again. A
# shard runs in a temporary folder in the remote home, which --cleanup
# removes once part<I> is back; a shard cut off on its host starts afresh.
#
# What the hosts need:
# - rechtecke-experiment on the PATH of a non-interactive ssh session: this
#   script sends its own PATH along (--env PATH), so the tool must sit at the
#   same place there (the rechtecke-tools package puts it in /usr/bin);
# - rsync, here and on every host: parallel's --return brings the folders
#   back with it;
# - an SSH login without a password (keys, BatchMode).
# Set RECHTECKE_SSH to the ssh command to use (e.g. "ssh -F my_config").
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 SHARDS SSHLOGINS EXPERIMENT_ARGUMENTS..." >&2
  exit 2
fi
shards=$1
logins=$2
shift 2
if ! [[ "$shards" =~ ^[1-9][0-9]*$ ]]; then
  echo "parallel-ssh.sh: SHARDS must be a whole number from 1, got '$shards'" >&2
  exit 2
fi
for arg in "$@"; do
  case "$arg" in
    --jobs | --jobs=* | --shard | --shard=* | --out | --out=*)
      echo "parallel-ssh.sh: ${arg%%=*} is set for each shard; leave it out" >&2
      exit 2
      ;;
  esac
done

# A shard is back complete when its folder holds every file its checksum
# list names (the list is written last).
complete() {
  local list="part$1/checksums.csv" name
  [ -s "$list" ] || return 1
  while IFS=, read -r name _; do
    [ "$name" = file ] && continue
    [ -s "part$1/$name" ] || return 1
  done <"$list"
}
todo=()
for i in $(seq 0 $((shards - 1))); do
  complete "$i" || todo+=("$i")
done
if [ ${#todo[@]} -eq 0 ]; then
  echo "parallel-ssh.sh: all $shards shards are back" >&2
  exit 0
fi
[ ${#todo[@]} -lt "$shards" ] && echo "parallel-ssh.sh: $((shards - ${#todo[@]})) shards are back; sending the other ${#todo[@]}" >&2

# The experiment's arguments, quoted for the remote shell.
args=$(printf '%q ' "$@")
ssh_option=()
[ -n "${RECHTECKE_SSH:-}" ] && ssh_option=(--ssh "$RECHTECKE_SSH")
parallel --will-cite "${ssh_option[@]}" --sshlogin "$logins" --env PATH \
  --retries "${RECHTECKE_RETRIES:-3}" --joblog "${RECHTECKE_JOBLOG:-parallel-ssh.joblog}" \
  --workdir ... --return 'part{}' --cleanup \
  "rechtecke-experiment --out part{} $args --shard {}/$shards --jobs 1" ::: "${todo[@]}" || true

missing=()
for i in "${todo[@]}"; do
  complete "$i" || missing+=("part$i")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "parallel-ssh.sh: not back complete: ${missing[*]}; run the same command again to send only these" >&2
  exit 1
fi
echo "parallel-ssh.sh: all $shards shards are back" >&2
