#!/usr/bin/env bash
# examples/parallel-ssh.sh against a real sshd on 127.0.0.1: two ports make
# two "hosts", with throwaway host and user keys. Four shards run over SSH,
# come back with rsync, merge (as the README writes it, part*), and equal what
# one process makes; nothing is left in the remote working folders. Then two
# shards lost and a host where nothing listens: the script fails naming them,
# and a rerun sends those two alone.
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
Host deadhost
  HostName 127.0.0.1
  Port $(spare_port)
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
recipe() {  # SSHLOGINS: the README's command, from $t/here
  (cd "$t/here" && RECHTECKE_SSH="ssh -F $t/ssh_config" \
    "$here/../../examples/parallel-ssh.sh" 4 "$1" "${args[@]}")
}
recipe 2/host1,2/host2 >"$t/parallel.log" 2>&1 || die "parallel-ssh.sh: $(tail -5 "$t/parallel.log")"
for i in 0 1 2 3; do
  [ -s "$t/here/part$i/runs.csv" ] || die "shard $i did not come back: $(tail -5 "$t/parallel.log")"
done
[ -s "$t/here/parallel-ssh.joblog" ] || die "no job log"
remote_home=$(getent passwd "$(id -un)" | cut -d: -f6)
leftover=$(find "$remote_home/.parallel/tmp" -mindepth 1 -maxdepth 1 -newer "$t/ssh_config" 2>/dev/null)
[ -z "$leftover" ] || die "--cleanup left remote folders: $leftover"
(cd "$t/here" && "$experiment" merge --out merged part*) 2>"$t/merge.err" || die "merge: $(cat "$t/merge.err")"
"$experiment" --out "$t/single" "${args[@]}" || die "the single-process run failed"
diff <(fingerprint "$t/here/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "merged shards differ from one process: $(head -5 "$t/diff")"
echo "4 shards over SSH merged equal one process ($(($(wc -l <"$t/single/runs.csv") - 1)) runs)"

# Two shards lost (one gone, one cut short) and a host where nothing
# listens: non-zero, both named, only those two sent.
rm -rf "$t/here/part3" "$t/here/merged"
rm "$t/here/part1/checksums.csv"
kept=$(cd "$t/here" && find part0 part2 -type f -exec md5sum {} + | sort)
RECHTECKE_RETRIES=1 recipe 1/deadhost >"$t/dead.log" 2>&1 && die "a dead host: exit 0"
grep -q 'not back complete: part1 part3; run the same command again' "$t/dead.log" ||
  die "a dead host: the missing shards are not named: $(tail -3 "$t/dead.log")"
sent=$(tail -n +2 "$t/here/parallel-ssh.joblog" | grep -o -- '--shard [0-9]*/4' | sort | tr '\n' ' ')
[ "$sent" = "--shard 1/4 --shard 3/4 " ] || die "a dead host: sent '$sent', wanted shards 1 and 3 alone"
echo "a dead host: $(grep 'not back complete' "$t/dead.log")"
# The rerun with the live host makes only those, and the merge is whole.
recipe 2/host1 >"$t/rerun.log" 2>&1 || die "the rerun: $(tail -5 "$t/rerun.log")"
sent=$(tail -n +2 "$t/here/parallel-ssh.joblog" | grep -o -- '--shard [0-9]*/4' | sort | tr '\n' ' ')
[ "$sent" = "--shard 1/4 --shard 3/4 " ] || die "the rerun sent '$sent', wanted shards 1 and 3 alone"
[ "$kept" = "$(cd "$t/here" && find part0 part2 -type f -exec md5sum {} + | sort)" ] ||
  die "the rerun touched shards that were back"
recipe 2/host1 >"$t/again.log" 2>&1 || die "a third run with every shard back failed"
grep -q 'all 4 shards are back' "$t/again.log" || die "a third run: $(cat "$t/again.log")"
(cd "$t/here" && "$experiment" merge --out merged part*) 2>"$t/merge.err" || die "merge after the rerun: $(cat "$t/merge.err")"
diff <(fingerprint "$t/here/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "merged after the rerun differs from one process: $(head -5 "$t/diff")"
echo "the rerun sent shards 1 and 3 alone; merged equal to one process"
echo "ssh: all checks passed in $(( ($(date +%s%N) - start) / 1000000 )) ms"
