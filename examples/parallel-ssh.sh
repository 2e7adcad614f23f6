#!/bin/bash
# An experiment split into SHARDS shards that GNU parallel runs on other
# machines over SSH, each shard's folder brought back here:
#
#   examples/parallel-ssh.sh 16 8/host1,8/host2 --numbers 22 --mutate 0:10 --repeat 1000
#   rechtecke-experiment merge --out n22 part*
#
# SSHLOGINS is parallel's --sshlogin list (JOBS/HOST,...); the remaining
# arguments are the experiment's. Each shard runs with --jobs 1; a host runs
# JOBS of them at a time. What the hosts need:
# - rechtecke-experiment on the PATH of a non-interactive ssh session: this
#   script sends its own PATH along (--env PATH), so the tool must sit at the
#   same place there (the rechtecke-tools package puts it in /usr/bin);
# - rsync, here and on every host: parallel's --return brings the folders
#   back with it;
# - an SSH login without a password (keys, BatchMode).
# The shards run in a temporary folder in the remote home, which --cleanup
# removes once part<I> is back here. Set RECHTECKE_SSH to the ssh command to
# use (e.g. "ssh -F my_config").
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 SHARDS SSHLOGINS EXPERIMENT_ARGUMENTS..." >&2
  exit 2
fi
shards=$1
logins=$2
shift 2
# The experiment's arguments, quoted for the remote shell.
args=$(printf '%q ' "$@")
ssh_option=()
[ -n "${RECHTECKE_SSH:-}" ] && ssh_option=(--ssh "$RECHTECKE_SSH")
exec parallel --will-cite "${ssh_option[@]}" --sshlogin "$logins" --env PATH \
  --workdir ... --return 'part{}' --cleanup \
  "rechtecke-experiment --out part{} $args --shard {}/$shards --jobs 1" ::: $(seq 0 $((shards - 1)))
