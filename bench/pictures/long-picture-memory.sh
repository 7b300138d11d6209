#!/usr/bin/env bash
# Peak memory (the high-water mark of tessaly-convert's own process, not its office server's)
# and wall time of converting one document of PAGES pages in each of the settings below: long
# pictures and sheets draw one page (or one sheet row) at a time and stream JPEG and PNG rows,
# so they should take about what pictures per page take, whatever the document's length.
# Usage: bench/pictures/long-picture-memory.sh [build folder] [pages]
#   SETTINGS=$'--layout long --width 1080\n--dpi 300' bench/pictures/long-picture-memory.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
pages=${2:-100}
convert="$build/bin/tessaly-convert"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make-long-document.py" "$work/long.docx" "$pages"
settings=${SETTINGS:-$'--layout long --width 1080\n--layout long --dpi 300\n--layout long --dpi 300 -f png\n--layout grid --width 300\n--width 1080\n--dpi 300'}

printf '%-36s %10s %8s  %s\n' setting "peak MiB" seconds pictures
while IFS= read -r setting; do
    rm -rf "$work/out" && mkdir "$work/out"
    read -r -a arguments <<<"$setting"
    start=$(date +%s.%N)
    "$convert" "${arguments[@]}" -j 1 -q -o "$work/out" "$work/long.docx" </dev/null &
    pid=$!
    peak=0
    # The high-water mark only grows: the last sample before the program ends holds the peak.
    while kill -0 "$pid" 2>/dev/null; do
        hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        ((${hwm:-0} > peak)) && peak=$hwm
        sleep 0.02
    done
    wait "$pid"
    end=$(date +%s.%N)
    pictures=$(find "$work/out" -type f ! -name '.*' | wc -l)
    first=$(find "$work/out" -name 'long-1.*' -o -name 'grid-1.*' | head -1)
    sizes=$([ -n "$first" ] && python3 "$here/picture-size.py" "$first" || true)
    printf '%-36s %10.0f %8.2f  %s %s\n' "$setting" "$((peak / 1024))" "$(echo "$end - $start" | bc)" "$pictures" "${sizes:+(first: $sizes)}"
done <<<"$settings"
