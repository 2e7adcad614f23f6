#!/bin/bash
# Submits an experiment to Slurm: an array of RECHTECKE_SHARDS tasks
# (default 16), at most RECHTECKE_THROTTLE of them at a time (default 8),
# each running examples/slurm-array.sh, and a merge job that runs when every
# task has ended well. Run it from a folder that the nodes share:
#
#   examples/slurm-submit.sh --numbers 22 --mutate 0:10 --repeat 1000
#
# The arguments are the experiment's. Shards land in part0 ... part<N-1>,
# logs in logs/, the merged experiment in RECHTECKE_MERGED (default merged).
# When a task fails, the merge job is cancelled: resubmit that task alone
# (RECHTECKE_SHARDS=16 sbatch --array=3 examples/slurm-array.sh ARGS), then
# merge by hand (rechtecke-experiment merge --out merged part*).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
shards="${RECHTECKE_SHARDS:-16}"
throttle="${RECHTECKE_THROTTLE:-8}"
merged="${RECHTECKE_MERGED:-merged}"
for value in "$shards" "$throttle"; do
  [[ "$value" =~ ^[1-9][0-9]*$ ]] || {
    echo "slurm-submit.sh: RECHTECKE_SHARDS and RECHTECKE_THROTTLE must be whole numbers from 1, got '$value'" >&2
    exit 2
  }
done
[ $# -gt 0 ] || {
  echo "usage: $0 EXPERIMENT_ARGUMENTS..." >&2
  exit 2
}
for arg in "$@"; do
  case "$arg" in
    --jobs | --jobs=* | --shard | --shard=* | --out | --out=*)
      echo "slurm-submit.sh: ${arg%%=*} is set for each task; leave it out" >&2
      exit 2
      ;;
  esac
done
mkdir -p logs
array=$(RECHTECKE_SHARDS="$shards" sbatch --parsable --array="0-$((shards - 1))%$throttle" \
  "$here/slurm-array.sh" "$@")
array="${array%%;*}"
parts=$(seq -f 'part%g' 0 $((shards - 1)) | tr '\n' ' ')
merge=$(sbatch --parsable --job-name=rechtecke-merge --output='logs/%x-%j.out' \
  --dependency="afterok:$array" --kill-on-invalid-dep=yes \
  --wrap="rechtecke-experiment merge --out $(printf '%q' "$merged") $parts")
merge="${merge%%;*}"
echo "array job $array: $shards tasks, $throttle at a time, shards in part0 ... part$((shards - 1)), logs in logs/"
echo "merge job $merge: runs when all have ended well, into $PWD/$merged"
