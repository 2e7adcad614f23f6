#!/bin/bash
# One shard of an experiment per task of a Slurm job array:
#
#   sbatch --array=0-15 examples/slurm-array.sh --numbers 22 --mutate 0:10 --repeat 1000
#   # when every task has ended:
#   rechtecke-experiment merge --out n22 part*
#
# The arguments are the experiment's; task I of N writes shard I/N into
# part<I> below the folder sbatch was called from, which must be on a file
# system that the nodes and the merge share. The nodes need
# rechtecke-experiment on their PATH (the rechtecke-tools package).
#
# Each task asks for one CPU and runs as many searches at a time as it was
# given CPUs: ask for more with sbatch --cpus-per-task=C, but never for more
# than a node has, or the job waits for ever (here Slurm refuses it instead
# where the cluster sets EnforcePartLimits).
#SBATCH --job-name=rechtecke
#SBATCH --cpus-per-task=1
#SBATCH --output=part%a.log
set -euo pipefail
: "${SLURM_ARRAY_TASK_ID:?submit this script with sbatch --array=0-N}"
exec rechtecke-experiment --out "part$SLURM_ARRAY_TASK_ID" "$@" \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --jobs "${SLURM_CPUS_PER_TASK:-1}"
