#!/bin/bash
# Converts every document of a list on several machines over ssh with GNU parallel, one shard
# per machine slot. Every host must see the documents, the output folder and the reports'
# folder at the same paths (a shared file system) and have tessaly-convert installed.
#   deploy/parallel/convert-on-hosts.sh HOSTS LIST OUTPUT [SHARDS] [REPORTS]
#   deploy/parallel/convert-on-hosts.sh hosts.txt /shared/documents.txt /shared/pictures 8
# Each shard writes REPORTS/shard-I.jsonl; REPORTS is OUTPUT-reports unless given, beside the
# pictures and never inside them, where a document named reports.docx has its folder.
# A shard is tried again (up to 3 times, resuming with --skip-existing) when its host could not
# run it: status 3 (the office server cannot start there), a signal or a lost connection. Status
# 1 (some documents failed; the shard's report says which) is final for this run and makes the
# script end with 1, and status 2 (the command line is wrong) stops everything. Running the
# script again after an interruption, or to try the failed documents again, finishes what is
# left. Last, tessaly-convert --check on this machine (which must see the same paths) proves
# that the shards together converted every document of LIST: those without complete pictures
# go to REPORTS/missing.txt, and the script ends with 1 when there are any.
set -euo pipefail
if (($# < 3)); then
    sed -n '2,16s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
hosts=$1 list=$2 output=${3%/} shards=${4:-8}
reports=${5:-$output-reports}
mkdir -p "$reports"
joblog=$(mktemp)
trap 'rm -f "$joblog"' EXIT

mapfile -t pending < <(seq 1 "$shards")
documents_failed=0
for round in 1 2 3 4; do
    # -q quotes every word for the remote shell, so paths with spaces arrive whole.
    printf '%s\n' "${pending[@]}" |
        parallel -q --sshloginfile "$hosts" --jobs 1 --line-buffer --tag --joblog "$joblog" \
            tessaly-convert --files-from "$list" --shard "{}/$shards" --skip-existing \
            --output "$output" --report "$reports/shard-{}.jsonl" || true
    again=()
    # The job log: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command.
    while IFS=$'\t' read -r seq _ _ _ _ _ status signal _; do
        [ "$seq" = Seq ] && continue
        shard=${pending[seq - 1]}
        if [ "$signal" != 0 ]; then
            again+=("$shard")
            continue
        fi
        case $status in
        0) ;;
        1) documents_failed=1 ;;
        2)
            echo "convert-on-hosts: shard $shard: usage error, see above; nothing retried" >&2
            exit 2
            ;;
        *) again+=("$shard") ;;
        esac
    done <"$joblog"
    pending=("${again[@]}")
    ((${#pending[@]})) || break
    echo "convert-on-hosts: round $round: shards ${pending[*]} to try again" >&2
done
if ((${#pending[@]})); then
    echo "convert-on-hosts: shards ${pending[*]} did not finish" >&2
    documents_failed=1
fi
# The proof: every document of the list has the record of a complete conversion.
if ! tessaly-convert --check "$list" --output "$output" -q >"$reports/missing.txt"; then
    echo "convert-on-hosts: $(wc -l <"$reports/missing.txt") documents have no complete" \
        "pictures: $reports/missing.txt lists them" >&2
    exit 1
fi
exit "$documents_failed"
