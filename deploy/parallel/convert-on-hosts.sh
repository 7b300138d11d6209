#!/bin/bash
# Converts every document of a list on several machines over ssh with GNU parallel, one shard
# per machine slot. Every host must see the documents and the output folder at the same paths
# (a shared file system) and have tessaly-convert installed.
#   deploy/parallel/convert-on-hosts.sh hosts.txt /shared/documents.txt /shared/pictures 8
# A shard that fails is tried again (--retries) and resumes with --skip-existing; running the
# whole script again after an interruption finishes what is left.
set -euo pipefail
hosts=$1 list=$2 output=$3 shards=${4:-8}
mkdir -p "$output/reports"
seq 1 "$shards" | parallel --sshloginfile "$hosts" --jobs 1 --retries 3 --line-buffer --tag \
    tessaly-convert --files-from "$list" --shard "{}/$shards" --skip-existing \
    --output "$output" --report "$output/reports/shard-{}.jsonl"
