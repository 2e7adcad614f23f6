#!/usr/bin/env bash
# examples/slurm-array.sh under a real Slurm: munged, slurmctld and slurmd for
# one node on 127.0.0.1, each with its pid file, log and state in a private
# folder and on spare ports, without systemd or cgroups. The README's
# commands: examples/slurm-submit.sh (12 shards and a merge job), a lost part
# remade by its task alone, merge part*; each merge equals one process.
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

# The README's lines, as it writes them: slurm-submit.sh with 12 shards (so
# that a two-digit part exists), the merge job after the array; then one
# part lost and its task resubmitted alone, and the merge by hand.
args=(--numbers 22 --mutate 0:3 --repeat 6)
ended() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }
wait_job() {
  for _ in $(seq 900); do
    ended "$1" && return 0
    sleep 0.1
  done
  die "job $1 did not end within 90 s: $(squeue)"
}
(cd "$t/work" && RECHTECKE_SHARDS=12 "$here/../../examples/slurm-submit.sh" "${args[@]}") >"$t/submit.out" 2>&1 ||
  die "slurm-submit.sh: $(cat "$t/submit.out")"
cat "$t/submit.out"
array=$(sed -n 's/^array job \([0-9]*\):.*/\1/p' "$t/submit.out")
merge=$(sed -n 's/^merge job \([0-9]*\):.*/\1/p' "$t/submit.out")
[ -n "$array" ] && [ -n "$merge" ] || die "slurm-submit.sh printed no job ids: $(cat "$t/submit.out")"
wait_job "$array"
wait_job "$merge"
[ -d "$t/work/part11" ] || die "no part11: $(ls "$t/work")"
ls "$t/work/logs" | grep -q "^rechtecke-${array}_11.out$" || die "no log of task 11 in logs/: $(ls "$t/work/logs")"
[ -s "$t/work/merged/runs.csv" ] || die "the merge job merged nothing: $(cat "$t/work/logs/rechtecke-merge-$merge.out" 2>/dev/null)"
"$experiment" --out "$t/single" "${args[@]}" || die "the single-process run failed"
diff <(fingerprint "$t/work/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "the merge job's files differ from one process: $(head -5 "$t/diff")"
echo "12 array tasks and the merge job equal one process ($(($(wc -l <"$t/single/runs.csv") - 1)) runs)"

# One part lost; its task resubmitted alone remakes shard 7 of 12.
rm -rf "$t/work/part7" "$t/work/merged"
job=$(cd "$t/work" && RECHTECKE_SHARDS=12 sbatch --parsable --array=7 "$here/../../examples/slurm-array.sh" "${args[@]}") ||
  die "resubmitting task 7 failed"
wait_job "${job%%;*}"
grep -q '"shard": "7/12"' "$t/work/part7/experiment.json" || die "task 7 did not make shard 7/12: $(cat "$t/work/part7/experiment.json")"
(cd "$t/work" && "$experiment" merge --out merged part*) 2>"$t/merge.err" || die "merge: $(cat "$t/merge.err")"
diff <(fingerprint "$t/work/merged") <(fingerprint "$t/single") >"$t/diff" ||
  die "merged after the resubmission differs from one process: $(head -5 "$t/diff")"
echo "task 7 resubmitted alone, merged with part*: equal to one process"

# Options the script sets itself are refused in one line.
if (cd "$t/work" && RECHTECKE_SHARDS=12 "$here/../../examples/slurm-submit.sh" "${args[@]}" --jobs 4) 2>"$t/refused.err"; then
  die "slurm-submit.sh took --jobs"
fi
grep -q -- '--jobs is set for each task' "$t/refused.err" || die "--jobs: $(cat "$t/refused.err")"
# Tunings as a job array: examples/irace/parallel-irace-slurm, two tasks of
# irace and its confirmation, each printing what the same tuning prints in
# one process.
if Rscript --vanilla --slave -e 'quit(status = if (requireNamespace("irace", quietly = TRUE)) 0 else 3)' 2>/dev/null; then
  tune=(--numbers 20 --size 30 --algorithm climb --budget 100 --max-evaluations 5000 --repeat 5)
  (cd "$t/work" && RECHTECKE_SEED=3 "$here/../../examples/irace/parallel-irace-slurm" 2 tuning "${tune[@]}") \
    >"$t/tune.out" 2>&1 || die "parallel-irace-slurm: $(cat "$t/tune.out")"
  cat "$t/tune.out"
  job=$(sed -n 's/^array job \([0-9]*\):.*/\1/p' "$t/tune.out")
  [ -n "$job" ] || die "parallel-irace-slurm printed no job id: $(cat "$t/tune.out")"
  wait_job "$job"
  for i in 1 2; do
    log="$t/work/logs/rechtecke-tune-${job}_$i.out"
    [ -s "$t/work/tuning-$i/confirm/comparison.csv" ] || die "tuning task $i confirmed nothing: $(tail -5 "$log")"
    "$experiment" tune "${tune[@]}" --seed $((2 + i)) --jobs 1 --out "$t/tune-$i" >"$t/tune-$i.out" ||
      die "the tuning in one process failed"
    diff <(sed "s|tuning-$i|DIR|g" "$log") <(sed "s|$t/tune-$i|DIR|g" "$t/tune-$i.out") >"$t/diff" ||
      die "tuning task $i differs from one process: $(head -5 "$t/diff")"
  done
  echo "2 tunings as array tasks, seeds 3 and 4: each equal to one process"
  if (cd "$t/work" && "$here/../../examples/irace/parallel-irace-slurm" 2 tuning "${tune[@]}" --seed 9) 2>"$t/refused.err"; then
    die "parallel-irace-slurm took --seed"
  fi
  grep -q -- '--seed is set for each task' "$t/refused.err" || die "--seed: $(cat "$t/refused.err")"
else
  echo "parallel-irace-slurm left out: irace is not installed (scripts/install-deps.sh --tune)"
fi
echo "slurm: all checks passed in $(( ($(date +%s%N) - start) / 1000000 )) ms"
