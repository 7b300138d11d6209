#!/usr/bin/env bash
# How much memory one office server and the drawing beside it take on real documents, at each
# picture size: the figures --server-memory and the manifests reserve. Converts the documents
# with --jobs 1 in a memory cgroup of its own (cgroup v1 or v2; needs root), once per size, and
# prints the cgroup's peak (everything the kernel charged: the program, its server, LibreOffice,
# the private folder's files, page cache) and the highest resident size any office server
# reached (VmHWM, sampled every 0.1 s), both in MiB.
# Usage: bench/cli/server-memory.sh [build folder] [documents... | --list FILE]
#   default: every .docx of /work/corpus/docx
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift || true
if [ "${1:-}" = --list ]; then
    mapfile -t documents < <(grep -v -e '^[[:space:]]*$' -e '^#' "$2")
elif (($#)); then
    documents=("$@")
else
    documents=(/work/corpus/docx/*.docx)
fi
own=$(sed -n 's/^[0-9]*:memory:\(.*\)$/\1/p' /proc/self/cgroup)
if [ -n "$own" ] && [ -d "/sys/fs/cgroup/memory$own" ]; then
    parent=/sys/fs/cgroup/memory$own peak=memory.max_usage_in_bytes
else
    parent=/sys/fs/cgroup$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup) peak=memory.peak
fi
out=$(mktemp -d)
trap 'rm -rf "$out"; rmdir "$parent"/tessaly-memory-* 2>/dev/null || true' EXIT
printf '%-7s %10s %10s %12s %12s\n' size documents converted "cgroup MiB" "server MiB"
for size in small medium large; do
    group=$parent/tessaly-memory-$size
    mkdir "$group"
    rm -rf "${out:?}"/*
    (
        echo "$BASHPID" >"$group/cgroup.procs"
        exec "$build/bin/tessaly-convert" -q -j 1 -s "$size" -o "$out" --report "$out.jsonl" \
            "${documents[@]}"
    ) >/dev/null 2>&1 &
    run=$!
    highest=0
    while kill -0 "$run" 2>/dev/null; do
        # Only this run's servers: the processes of its cgroup named tessaly-office.
        for server in $(cat "$group/cgroup.procs"); do
            [ "$(cat "/proc/$server/comm" 2>/dev/null)" = tessaly-office ] || continue
            hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$server/status" 2>/dev/null || echo 0)
            ((hwm > highest)) && highest=$hwm
        done
        sleep 0.1
    done
    wait "$run" || true
    converted=$(grep -c '"status":"converted"' "$out.jsonl" || true)
    printf '%-7s %10d %10d %12d %12d\n' "$size" "${#documents[@]}" "$converted" \
        $(($(cat "$group/$peak") >> 20)) $((highest >> 10))
    rm -f "$out.jsonl"
    rmdir "$group"
done
