#!/bin/bash
# One shard of an experiment per task of a Slurm job array. Submit it with
# examples/slurm-submit.sh, which makes the logs folder, the array and a
# merge job that runs when the array has ended; or by hand:
#
#   mkdir -p logs
#   RECHTECKE_SHARDS=16 sbatch --array=0-15%8 examples/slurm-array.sh --numbers 22 --mutate 0:10 --repeat 1000
#
# The arguments are the experiment's; task I writes shard I/N into part<I>
# below the folder sbatch was called from, which must be on a file system
# that the nodes and the merge share. N is RECHTECKE_SHARDS when it is set,
# else the array's task count: set it to resubmit one task of N alone
# (RECHTECKE_SHARDS=16 sbatch --array=3 examples/slurm-array.sh ARGS), which
# resumes from what part3 already holds. The nodes need rechtecke-experiment
# on their PATH (the rechtecke-tools package).
#
# Each task asks for one CPU and runs as many searches at a time as it was
# given CPUs: ask for more with sbatch --cpus-per-task=C, but never for more
# than a node has, or the job waits for ever (Slurm refuses it instead where
# the cluster sets EnforcePartLimits).
#
# Time: at --time Slurm sends the task SIGTERM and, KillWait seconds later
# (30 by default), SIGKILL. Every run finished by then is in part<I>'s
# journal; the task ends as TIMEOUT and is not requeued: resubmit it as
# above, with a longer --time on the sbatch line if need be, and it makes
# only the runs still missing. --requeue puts a task back in the queue when
# its node fails or it is preempted; Slurm holds a requeued task back for a
# while before it starts again (squeue shows it PENDING with the reason
# BeginTime), and it then resumes from its journal.
#SBATCH --job-name=rechtecke
#SBATCH --cpus-per-task=1
#SBATCH --time=24:00:00
#SBATCH --requeue
# Logs where no merge glob (part*) finds them; the folder must exist.
#SBATCH --output=logs/%x-%A_%a.out
set -euo pipefail
: "${SLURM_ARRAY_TASK_ID:?submit this script with sbatch --array=0-N (or examples/slurm-submit.sh)}"
for arg in "$@"; do
  case "$arg" in
    --jobs | --jobs=* | --shard | --shard=* | --out | --out=*)
      echo "slurm-array.sh: ${arg%%=*} is set by this script (part<I>, I/N, the task's CPUs); leave it out" >&2
      exit 2
      ;;
  esac
done
shards="${RECHTECKE_SHARDS:-${SLURM_ARRAY_TASK_COUNT:?}}"
if ! [[ "$shards" =~ ^[1-9][0-9]*$ ]] || ((SLURM_ARRAY_TASK_ID >= shards)); then
  echo "slurm-array.sh: task $SLURM_ARRAY_TASK_ID is not a shard of $shards (RECHTECKE_SHARDS or the array's task count)" >&2
  exit 2
fi
exec rechtecke-experiment --out "part$SLURM_ARRAY_TASK_ID" "$@" \
  --shard "$SLURM_ARRAY_TASK_ID/$shards" --jobs "${SLURM_CPUS_PER_TASK:-1}"
