#!/usr/bin/env bash
# Peak resident memory of tessaly-convert and of its office servers, for each output, as the
# median of several runs: the figures compare-with-pdf-pipeline.sh gives from one run, without
# timing anything, so that runs can be repeated until their spread is known.
# Usage: bench/cli/peak-memory.sh [build folder] [runs] [documents... | --list FILE]
#   CASES="jpg:medium png:medium" bench/cli/peak-memory.sh   # only some outputs
#   ARGS="--color gray" bench/cli/peak-memory.sh               # more options for every run
# The program draws in as many threads, and runs as many servers, as it has processors: run it
# under taskset for the figures of a machine with that many cores (taskset -c 2,3 ... for two
# drawing threads and two servers).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${2:-3}
shift 2 || shift $#
# shellcheck source=bench/cli/documents-to-measure.sh
source "$here/documents-to-measure.sh"
read_documents_to_measure "$here" "$@"
read -r -a cases <<<"${CASES:-jpg:medium png:medium bmp:medium jpg:large}"
read -r -a more <<<"${ARGS:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/cli/watch-memory.sh
source "$here/watch-memory.sh"
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "documents: ${#documents[@]}, runs: $runs, processors: $(nproc)${ARGS:+, options: $ARGS}"
printf '%-12s %-26s %s\n' output "program MiB: median (runs)" "server MiB: median (runs)"
for case in "${cases[@]}"; do
    format=${case%%:*} size=${case##*:} clients='' servers=''
    for ((run = 1; run <= runs; run++)); do
        mkdir -p "$work/out"
        "$build/bin/tessaly-convert" -q -f "$format" -s "$size" -o "$work/out" "${more[@]}" \
            "${documents[@]}" >/dev/null 2>&1 &
        converting=$!
        read -r client server < <(watch_memory "$converting")
        wait "$converting" || true
        rm -rf "$work/out"
        clients+="$((client / 1024)) " servers+="$((server / 1024)) "
    done
    printf '%-12s %5d (%-18s) %5d (%s)\n' "$format $size" "$(echo "$clients" | median)" \
        "${clients% }" "$(echo "$servers" | median)" "${servers% }"
done
