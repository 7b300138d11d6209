#!/usr/bin/env bash
# WebP and TIFF from tessaly-convert against the nearest pipeline people script today:
# LibreOffice to PDF, then pdftoppm to PNG and cwebp on each page (WebP), or pdftoppm -tiff
# with deflate (TIFF, one file a page: pdftoppm writes no multi-page TIFF). The pipeline runs
# as fast as it can: one LibreOffice per core, each with a profile of its own, then one
# pdftoppm (and one cwebp) per core. Wall seconds are medians of the rounds; the bytes are all
# the pictures written.
# Usage: bench/pictures/compare-webp-tiff.sh [build folder] [rounds] [documents...]
# Needs poppler-utils (pdftoppm), webp (cwebp) and bc, which scripts/setup.sh installs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
rounds=${2:-3}
shift 2 || shift $#
if (($#)); then documents=("$@"); else documents=("$here"/../../../shared/samples/*.doc*); fi
convert="$build/bin/tessaly-convert"
for tool in pdftoppm cwebp bc soffice; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
for ((core = 1; core <= cores; core++)); do
    soffice --headless "-env:UserInstallation=file://$work/profile-$core" --convert-to pdf \
        --outdir "$work/warm" "${documents[0]}" >/dev/null 2>&1 || true
done

seconds() { # command...: wall seconds
    local TIMEFORMAT='%R' took
    took=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    echo "$took"
}
median() { tr ' ' '\n' | { grep -v '^$' || true; } | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
bytes() { find "$1" -type f ! -name '.*' ! -name '*.pdf' ! -name '*.png' -printf '%s\n' | awk '{s+=$1} END {print s+0}'; }

to_pdf() { # out
    mkdir -p "$1/pdf"
    local i=0
    for document in "${documents[@]}"; do
        printf '%s\0%s\0' "$((i % cores + 1))" "$document"
        i=$((i + 1))
    done | xargs -0 -n 2 -P "$cores" sh -c 'soffice --headless "-env:UserInstallation=file://'"$work"'/profile-$1" --convert-to pdf --outdir "'"$1"'/pdf" "$2" >/dev/null 2>&1' sh
}
pipeline_webp() { # out
    to_pdf "$1"
    mkdir -p "$1/pictures"
    printf '%s\0' "$1"/pdf/*.pdf | xargs -0 -P "$cores" -n 1 sh -c \
        'pdftoppm -png -scale-to-x 2100 -scale-to-y 2970 "$1" "'"$1"'/pictures/$(basename "$1" .pdf)"' sh
    printf '%s\0' "$1"/pictures/*.png | xargs -0 -P "$cores" -n 1 sh -c \
        'cwebp -quiet -q 75 "$1" -o "${1%.png}.webp"' sh
}
pipeline_tiff() { # out
    to_pdf "$1"
    mkdir -p "$1/pictures"
    printf '%s\0' "$1"/pdf/*.pdf | xargs -0 -P "$cores" -n 1 sh -c \
        'pdftoppm -tiff -tiffcompression deflate -scale-to-x 2100 -scale-to-y 2970 "$1" "'"$1"'/pictures/$(basename "$1" .pdf)"' sh
}
ours() { # format out [more arguments]
    local format=$1 out=$2
    shift 2
    mkdir -p "$out"
    "$convert" -q -f "$format" -s medium -o "$out" "$@" "${documents[@]}" || true
}

echo "documents: ${#documents[@]}, rounds: $rounds, cores: $cores; medium size (2100 x 2970)"
printf '%-22s %10s %10s %8s %14s %14s\n' output pipeline ours ratio "pipeline MB" "ours MB"
for case in webp "webp --lossless" tiff "tiff --color mono"; do
    read -r -a arguments <<<"$case"
    format=${arguments[0]}
    tp='' to='' bp=0 bo=0
    for ((round = 1; round <= rounds; round++)); do
        rm -rf "$work/p" "$work/o"
        if [ "$case" = tiff ] || [ "$case" = webp ]; then
            tp+="$(seconds "pipeline_$format" "$work/p") "
            bp=$(bytes "$work/p/pictures")
        fi
        to+="$(seconds ours "$format" "$work/o" "${arguments[@]:1}") "
        bo=$(bytes "$work/o")
    done
    mp=$(echo "$tp" | median)
    mo=$(echo "$to" | median)
    ratio=$([ -n "$mp" ] && echo "scale=2; $mp / $mo" | bc || echo -)
    printf '%-22s %10s %10s %8s %14.1f %14.1f\n' "$case" "${mp:--}" "$mo" "$ratio" \
        "$(echo "$bp / 1000000" | bc -l)" "$(echo "$bo / 1000000" | bc -l)"
done
