#!/usr/bin/env bash
# Wall time of tessaly-convert against the usual pipeline (LibreOffice to PDF, then pdftoppm),
# on the same documents, for each output the targets name, in alternating rounds; with each
# round's ratio (pipeline / ours), their median, and the peak memory of our program and of its
# office servers.
# Usage: bench/cli/compare-with-pdf-pipeline.sh [build folder] [rounds] [documents...]
#   CASES="jpg:medium png:medium" bench/cli/compare-with-pdf-pipeline.sh   # only some outputs
# Needs poppler-utils (pdftoppm) and bc; pdftoppm has no BMP writer, so the pipeline writes its
# uncompressed PPM where we write BMP.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-3}
shift 2 || shift $#
if (($#)); then documents=("$@"); else documents=("$here"/../../../shared/samples/*.doc*); fi
convert="$build/bin/tessaly-convert"
read -r -a cases <<<"${CASES:-jpg:medium png:medium bmp:medium jpg:large}"
command -v pdftoppm >/dev/null || { echo "pdftoppm is missing (apt-get install poppler-utils)"; exit 2; }
command -v bc >/dev/null || { echo "bc is missing (apt-get install bc)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"
# Let the pipeline's LibreOffice create its profile before anything is timed.
soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$work/warm" \
    "${documents[0]}" >/dev/null 2>&1

now() { date +%s.%N; }
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

pipeline() { # format size out
    local format=$1 size=$2 out=$3 x=2100 y=2970 flag
    [ "$size" = large ] && x=4200 y=5940
    case $format in jpg) flag=-jpeg ;; png) flag=-png ;; bmp) flag= ;; esac
    mkdir -p "$out/pdf" "$out/pictures"
    soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$out/pdf" \
        "${documents[@]}" >/dev/null 2>&1
    for pdf in "$out"/pdf/*.pdf; do
        # shellcheck disable=SC2086 # no flag for PPM
        pdftoppm $flag -scale-to-x $x -scale-to-y $y "$pdf" "$out/pictures/$(basename "$pdf" .pdf)"
    done
}

# The largest resident size our program and any of its office servers reached, sampled while
# ours runs (KiB); the high-water mark only grows, so a late sample holds the peak.
watch_memory() {
    local client=0 server=0 name hwm
    while :; do
        for status in /proc/[0-9]*/status; do
            read -r name hwm < <(awk '/^Name:/ {n=$2} /^VmHWM:/ {h=$2} END {print n, h+0}' \
                "$status" 2>/dev/null) || continue
            case $name in
            tessaly-convert) ((hwm > client)) && client=$hwm ;;
            tessaly-office) ((hwm > server)) && server=$hwm ;;
            esac
        done
        echo "$client $server" >"$work/peaks"
        sleep 0.02
    done
}

ours() { # format size out [more arguments]
    local format=$1 size=$2 out=$3
    shift 3
    mkdir -p "$out"
    "$convert" -f "$format" -s "$size" -o "$out" "$@" "${documents[@]}" 2>/dev/null || true
}

echo "documents: ${#documents[@]}, rounds: $rounds; seconds are medians of the rounds"
printf '%-12s %10s %10s %10s  %-22s %s\n' output pipeline ours "ours -j2" "ratio (rounds)" \
    "peak MiB: ours, server"
for case in "${cases[@]}"; do
    format=${case%%:*} size=${case##*:}
    p='' o='' o2='' ratios='' client=0 server=0
    for ((round = 1; round <= rounds; round++)); do
        start=$(now); pipeline "$format" "$size" "$work/p"; end=$(now)
        tp=$(echo "$end - $start" | bc); rm -rf "$work/p"

        start=$(now); ours "$format" "$size" "$work/o"; end=$(now)
        to=$(echo "$end - $start" | bc); rm -rf "$work/o"

        start=$(now); ours "$format" "$size" "$work/o2" --jobs 2; end=$(now)
        to2=$(echo "$end - $start" | bc); rm -rf "$work/o2"

        # Memory in a round of its own, so that sampling does not slow the timed runs.
        if ((round == 1)); then
            echo "0 0" >"$work/peaks"
            watch_memory & watcher=$!
            ours "$format" "$size" "$work/m"; rm -rf "$work/m"
            sleep 0.1; kill "$watcher"; wait "$watcher" 2>/dev/null || true
            read -r client server <"$work/peaks"
        fi
        p+="$tp " o+="$to " o2+="$to2 "
        ratios+="$(echo "scale=2; $tp / $to" | bc) "
    done
    printf '%-12s %10.2f %10.2f %10.2f  %5.2fx (%s) %6d, %d\n' "$format $size" \
        "$(echo "$p" | median)" "$(echo "$o" | median)" "$(echo "$o2" | median)" \
        "$(echo "$ratios" | median)" "${ratios% }" $((client / 1024)) $((server / 1024))
done
