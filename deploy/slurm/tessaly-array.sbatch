#!/bin/bash
# Converts every document listed in documents.txt as a Slurm job array, one shard per task.
# A task that fails can be run again (sbatch --array=N ...): it resumes with --skip-existing.
#   mkdir -p reports && sbatch deploy/slurm/tessaly-array.sbatch
#SBATCH --job-name=tessaly
#SBATCH --array=1-8
#SBATCH --cpus-per-task=2
#SBATCH --mem=4G
#SBATCH --time=04:00:00
#SBATCH --output=reports/slurm-%A_%a.log
set -euo pipefail

# With TESSALY_SHARDS set, --shard auto takes the task ID as the shard's number (1 to 8), so
# that one shard can be run again alone: sbatch --array=3 deploy/slurm/tessaly-array.sbatch.
# Keep it equal to the number of tasks of --array above; tessaly-check.sbatch, run after the
# array, lists the documents a mismatch (or anything else) left out.
# Memory: 1.25 GiB per office server (measured on real documents) and 1.5 GiB for drawing.
export TESSALY_SHARDS=8
exec tessaly-convert \
    --files-from documents.txt \
    --shard auto \
    --skip-existing \
    --jobs "${SLURM_CPUS_PER_TASK:-2}" \
    --output /shared/pictures \
    --report "reports/shard-${SLURM_ARRAY_TASK_ID}.jsonl"
