#!/usr/bin/env bash
# Wall time of tessaly-convert against the usual pipeline (LibreOffice to PDF, then pdftoppm),
# on the same documents, in alternating rounds.
# Usage: [FORMAT=png|jpg|bmp] [SIZE=medium|large|small] \
#        bench/cli/compare-with-pdf-pipeline.sh [build folder] [rounds] [documents...]
# FORMAT and SIZE default to png and medium. pdftoppm writes no BMP: for bmp the pipeline writes
# PPM, the uncompressed format it has. Needs poppler-utils (pdftoppm).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-3}
shift 2 || shift $#
if (($#)); then documents=("$@"); else documents=("$here"/../../../shared/samples/*.doc*); fi
convert="$build/bin/tessaly-convert"
format=${FORMAT:-png}
size=${SIZE:-medium}
case $format in
png) pdftoppm_format=-png ;;
jpg) pdftoppm_format=-jpeg ;;
bmp) pdftoppm_format= ;;
*) echo "FORMAT is png, jpg or bmp"; exit 2 ;;
esac
case $size in
large) scale=(-scale-to-x 4200 -scale-to-y 5940) ;;
medium) scale=(-scale-to-x 2100 -scale-to-y 2970) ;;
small) scale=(-scale-to-x 840 -scale-to-y 1188) ;;
*) echo "SIZE is large, medium or small"; exit 2 ;;
esac
command -v pdftoppm >/dev/null || { echo "pdftoppm is missing (apt-get install poppler-utils)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
profile="file://$work/profile"
# Let the pipeline's LibreOffice create its profile before anything is timed.
soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$work/warm" \
    "${documents[0]}" >/dev/null 2>&1

seconds() { local start=$1; echo "$(date +%s.%N) - $start" | bc; }

pipeline() {
    local out=$1
    mkdir -p "$out/pdf" "$out/pictures"
    soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$out/pdf" \
        "${documents[@]}" >/dev/null 2>&1
    for pdf in "$out"/pdf/*.pdf; do
        pdftoppm $pdftoppm_format "${scale[@]}" "$pdf" "$out/pictures/$(basename "$pdf" .pdf)"
    done
}

declare -A times
for ((round = 1; round <= rounds; round++)); do
    for variant in pipeline jobs1 jobs2; do
        out="$work/$variant-$round"
        mkdir -p "$out"
        start=$(date +%s.%N)
        case $variant in
        pipeline) pipeline "$out" ;;
        jobs1) "$convert" -f "$format" -s "$size" -o "$out" "${documents[@]}" 2>/dev/null || true ;;
        jobs2) "$convert" -f "$format" -s "$size" -j 2 -o "$out" "${documents[@]}" 2>/dev/null || true ;;
        esac
        times[$variant]+="$(seconds "$start") "
        rm -rf "$out"
    done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
p=$(echo "${times[pipeline]}" | median)
j1=$(echo "${times[jobs1]}" | median)
j2=$(echo "${times[jobs2]}" | median)
echo "$size $format, documents: ${#documents[@]}, rounds: $rounds (median wall seconds)"
printf '%-28s %8.2f s   %s\n' "soffice + pdftoppm" "$p" "${times[pipeline]}"
printf '%-28s %8.2f s   %s  speed-up %.2fx\n' "tessaly-convert" "$j1" "${times[jobs1]}" "$(echo "$p / $j1" | bc -l)"
printf '%-28s %8.2f s   %s  speed-up %.2fx\n' "tessaly-convert --jobs 2" "$j2" "${times[jobs2]}" "$(echo "$p / $j2" | bc -l)"
