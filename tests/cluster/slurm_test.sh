#!/usr/bin/env bash
# examples/slurm-array.sh under a real Slurm: munged, slurmctld and slurmd for
# one node on 127.0.0.1, each with its pid file, log and state in a private
# folder and on spare ports, without systemd or cgroups. A job array of four
# shards, a merge, and the same files as one process makes.
#   slurm_test.sh EXPERIMENT_TOOL
set -u
source "$(dirname "$0")/lib.sh"

# munge, with a key of its own and its socket in a 0755 folder.
mkdir -m 0755 "$t/munge"
mungekey --create --keyfile="$t/munge/munge.key" 2>"$t/mungekey.log" || die "mungekey: $(cat "$t/mungekey.log")"
chmod 0400 "$t/munge/munge.key"
CLUSTER_PIDFILES+=("$t/munged.pid")
munged --key-file="$t/munge/munge.key" --socket="$t/munge/munge.socket" --pid-file="$t/munged.pid" \
  --log-file="$t/munged.log" --seed-file="$t/munged.seed" --force 2>"$t/munged.err" ||
  die "munged: $(cat "$t/munged.err") $(tail -3 "$t/munged.log" 2>/dev/null)"
wait_for 10 test -S "$t/munge/munge.socket" || die "munged made no socket"

mkdir -p "$t/state" "$t/spool" "$t/work"
cat >"$t/slurm.conf" <<CONF
ClusterName=rechtecke
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(spare_port)
SlurmdPort=$(spare_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$t/munge/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
EnforcePartLimits=ALL
SchedulerParameters=batch_sched_delay=0
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
ReturnToService=2
StateSaveLocation=$t/state
SlurmdSpoolDir=$t/spool
SlurmctldPidFile=$t/slurmctld.pid
SlurmdPidFile=$t/slurmd.pid
SlurmctldLogFile=$t/slurmctld.log
SlurmdLogFile=$t/slurmd.log
NodeName=localhost NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$t/slurm.conf"
CLUSTER_PIDFILES+=("$t/slurmctld.pid" "$t/slurmd.pid")
slurmctld -f "$SLURM_CONF" -i 2>"$t/slurmctld.err" || die "slurmctld: $(cat "$t/slurmctld.err")"
slurmd -f "$SLURM_CONF" -N localhost 2>"$t/slurmd.err" || die "slurmd: $(cat "$t/slurmd.err")"
idle() { sinfo -h -N -o '%T' | grep -q '^idle$'; }
wait_for 30 idle || die "the node did not come up: $(sinfo -N 2>&1; tail -5 "$t/slurmctld.log" "$t/slurmd.log")"
echo "slurm up after $(( ($(date +%s%N) - start) / 1000000 )) ms"

# A request for more CPUs than the node has is refused at once, not queued.
if (cd "$t/work" && sbatch --array=0-1 --cpus-per-task=4 "$here/../../examples/slurm-array.sh" \
  --numbers 8 >"$t/refused.out" 2>"$t/refused.err"); then
  die "sbatch accepted a job that asks for 4 CPUs on a 2-CPU node"
fi
echo "4 CPUs on a 2-CPU node: $(head -1 "$t/refused.err")"

args=(--numbers 22 --mutate 0:3 --repeat 6)
job=$(cd "$t/work" && sbatch --parsable --array=0-3 "$here/../../examples/slurm-array.sh" "${args[@]}") ||
  die "sbatch failed"
job=${job%%;*}
running() { [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; }
for _ in $(seq 600); do
  running || break
  sleep 0.1
done
running && die "the job array did not end within 60 s: $(squeue)"
for i in 0 1 2 3; do
  [ -s "$t/work/part$i/runs.csv" ] || die "task $i wrote no results: $(cat "$t/work/part$i.log" 2>/dev/null)"
done
"$experiment" merge --out "$t/merged" "$t"/work/part? 2>"$t/merge.err" || die "merge: $(cat "$t/merge.err")"
"$experiment" --out "$t/single" "${args[@]}" || die "the single-process run failed"
diff <(fingerprint "$t/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "merged shards differ from one process: $(head -5 "$t/diff")"
echo "4 array tasks merged equal one process ($(($(wc -l <"$t/single/runs.csv") - 1)) runs)"
echo "slurm: all checks passed in $(( ($(date +%s%N) - start) / 1000000 )) ms"
