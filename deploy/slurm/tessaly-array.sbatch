#!/bin/bash
# Converts every document listed in documents.txt as a Slurm job array, one shard per task.
# A task that fails can be run again (sbatch --array=N ...): it resumes with --skip-existing.
#   mkdir -p reports && sbatch deploy/slurm/tessaly-array.sbatch
#SBATCH --job-name=tessaly
#SBATCH --array=1-8
#SBATCH --cpus-per-task=2
#SBATCH --mem=10G
#SBATCH --time=04:00:00
#SBATCH --output=reports/slurm-%A_%a.log
set -euo pipefail

# --shard auto reads SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT.
exec tessaly-convert \
    --files-from documents.txt \
    --shard auto \
    --skip-existing \
    --jobs "${SLURM_CPUS_PER_TASK:-2}" \
    --output /shared/pictures \
    --report "reports/shard-${SLURM_ARRAY_TASK_ID}.jsonl"
