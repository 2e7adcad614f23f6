#!/usr/bin/env bash
# examples/parallel-ssh.sh against a real sshd on 127.0.0.1: two ports make
# two "hosts", with throwaway host and user keys. Four shards run over SSH,
# come back with rsync, merge, and equal what one process makes; nothing is
# left in the remote working folders.
#   ssh_test.sh EXPERIMENT_TOOL
set -u
source "$(dirname "$0")/lib.sh"

ssh-keygen -q -t ed25519 -N '' -f "$t/host_key" || die "no host key"
ssh-keygen -q -t ed25519 -N '' -f "$t/user_key" || die "no user key"
cp "$t/user_key.pub" "$t/authorized_keys"
port1=$(spare_port)
port2=$(spare_port)
[ "$port1" != "$port2" ] || port2=$(spare_port)
cat >"$t/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port1
ListenAddress 127.0.0.1:$port2
HostKey $t/host_key
PidFile $t/sshd.pid
AuthorizedKeysFile $t/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
CONF
cat >"$t/ssh_config" <<CONF
Host host1
  HostName 127.0.0.1
  Port $port1
Host host2
  HostName 127.0.0.1
  Port $port2
Host *
  IdentityFile $t/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking accept-new
  UserKnownHostsFile $t/known_hosts
CONF
mkdir -p -m 0755 /run/sshd
CLUSTER_PIDFILES+=("$t/sshd.pid")
/usr/sbin/sshd -f "$t/sshd_config" -E "$t/sshd.log" || die "sshd: $(cat "$t/sshd.log")"
for host in host1 host2; do
  ssh -F "$t/ssh_config" "$host" true 2>"$t/ssh.err" || die "ssh $host: $(cat "$t/ssh.err") $(tail -3 "$t/sshd.log")"
done
echo "sshd up on ports $port1 and $port2 after $(( ($(date +%s%N) - start) / 1000000 )) ms"

args=(--numbers 22 --mutate 0:3 --repeat 6)
mkdir "$t/here"
(cd "$t/here" && RECHTECKE_SSH="ssh -F $t/ssh_config" \
  "$here/../../examples/parallel-ssh.sh" 4 2/host1,2/host2 "${args[@]}") >"$t/parallel.log" 2>&1 ||
  die "parallel-ssh.sh: $(tail -5 "$t/parallel.log")"
for i in 0 1 2 3; do
  [ -s "$t/here/part$i/runs.csv" ] || die "shard $i did not come back: $(tail -5 "$t/parallel.log")"
done
remote_home=$(getent passwd "$(id -un)" | cut -d: -f6)
leftover=$(find "$remote_home/.parallel/tmp" -mindepth 1 -maxdepth 1 -newer "$t/ssh_config" 2>/dev/null)
[ -z "$leftover" ] || die "--cleanup left remote folders: $leftover"
"$experiment" merge --out "$t/merged" "$t"/here/part? 2>"$t/merge.err" || die "merge: $(cat "$t/merge.err")"
"$experiment" --out "$t/single" "${args[@]}" || die "the single-process run failed"
diff <(fingerprint "$t/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "merged shards differ from one process: $(head -5 "$t/diff")"
echo "4 shards over SSH merged equal one process ($(($(wc -l <"$t/single/runs.csv") - 1)) runs)"
echo "ssh: all checks passed in $(( ($(date +%s%N) - start) / 1000000 )) ms"
