#!/bin/bash
# The last step of a sharded run: proves that the array's tasks together converted every
# document of documents.txt. Start it after the array, whatever became of its tasks:
#   jobid=$(sbatch --parsable deploy/slurm/tessaly-array.sbatch)
#   sbatch --dependency=afterany:$jobid deploy/slurm/tessaly-check.sbatch
# It ends with 1, and reports/missing.txt lists them, when some documents have no complete
# pictures (a task that never ran, TESSALY_SHARDS not matching --array, failed documents);
# converting that list (--files-from reports/missing.txt) finishes the run.
#SBATCH --job-name=tessaly-check
#SBATCH --cpus-per-task=1
#SBATCH --mem=1G
#SBATCH --time=00:30:00
#SBATCH --output=reports/slurm-check-%j.log
set -euo pipefail

# The same format, size, quality and pages as the array's tasks, and the same output folder.
exec tessaly-convert --check documents.txt --output /shared/pictures >reports/missing.txt
