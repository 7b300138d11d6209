#!/usr/bin/env bash
# How tessaly-convert's pages agree with LibreOffice's own PDF export and with Word's own count:
# for each document, the page counts (ours, LibreOffice's, and Word's from docProps/app.xml of a
# .docx), and, page by page, the share of pixels that differ by more than the fuzz between our
# picture and LibreOffice's PDF drawn by pdftoppm at the same size (each page in its own
# orientation). Prints one line per document and a summary.
# Usage: bench/pages/compare-with-libreoffice.sh [build folder] [documents...]
#   SIZE=small|medium|large (small), FUZZ=10% (10%), KEEP=1 keeps the scratch folder
#   bench/pages/compare-with-libreoffice.sh build ../shared/samples/*.doc*
# Needs LibreOffice (soffice), poppler-utils (pdftoppm, pdfinfo), unzip and ImageMagick's compare.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift || true
if (($#)); then documents=("$@"); else documents=("$here"/../../../shared/samples/*.doc*); fi
# The program names each document by its absolute path without . or .. in it; so must we, to
# find its line in the log.
mapfile -t documents < <(realpath -s -- "${documents[@]}")
size=${SIZE:-small}
fuzz=${FUZZ:-10%}
case $size in small) x=840 y=1188 ;; medium) x=2100 y=2970 ;; large) x=4200 y=5940 ;;
*) echo "SIZE must be small, medium or large"; exit 2 ;; esac
for tool in soffice pdftoppm pdfinfo unzip compare; do
    command -v $tool >/dev/null || { echo "$tool is missing"; exit 2; }
done

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
profile="file://$work/profile"

# LibreOffice's own export, all documents at once, in a private profile.
mkdir -p "$work/pdf"
soffice --headless "-env:UserInstallation=$profile" --convert-to pdf --outdir "$work/pdf" \
    "${documents[@]}" >/dev/null 2>&1 || true
# Ours, as PNG (lossless, so that only layout and drawing differ).
mkdir -p "$work/ours"
"$build/bin/tessaly-convert" -f png -s "$size" -o "$work/ours" "${documents[@]}" \
    >"$work/convert.log" 2>&1 || true

wordPages() { # the page count Word saved in a .docx, or "-"
    case "${1,,}" in
    *.docx | *.docm | *.dotx) unzip -p "$1" docProps/app.xml 2>/dev/null |
        sed -n 's:.*<Pages>\([0-9]*\)</Pages>.*:\1:p' | head -1 | grep . || echo - ;;
    *) echo - ;;
    esac
}
pngSize() { # width height of a PNG
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
}

printf '%-40s %5s %5s %5s  %s\n' document ours lo word "differing pixels per page (%)"
documents_n=0 agreeLo=0 agreeWord=0 withWord=0 all_shares=()
for document in "${documents[@]}"; do
    name=$(basename "$document")
    base=${name%.*}
    folder=$(grep -F "$document: converted" "$work/convert.log" | sed -n 's:.* to \(.*\)$:\1:p' | head -1 || true)
    ours=0
    [ -n "$folder" ] && ours=$(find "$folder" -name '*.png' | wc -l)
    pdf="$work/pdf/$base.pdf"
    lo=0
    [ -f "$pdf" ] && lo=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    word=$(wordPages "$document")
    documents_n=$((documents_n + 1))
    [ "$ours" = "$lo" ] && agreeLo=$((agreeLo + 1))
    if [ "$word" != - ]; then
        withWord=$((withWord + 1))
        [ "$ours" = "$word" ] && agreeWord=$((agreeWord + 1))
    fi
    shares=()
    for ((page = 1; page <= ours && page <= lo; page++)); do
        picture="$folder/$page.png"
        read -r w h < <(pngSize "$picture")
        pdftoppm -png -f $page -l $page -scale-to-x "$w" -scale-to-y "$h" -singlefile "$pdf" \
            "$work/lo-page"
        differing=$(compare -metric AE -fuzz "$fuzz" "$picture" "$work/lo-page.png" null: 2>&1 || true)
        differing=${differing%% *}
        share=$(echo "scale=2; 100 * $differing / ($w * $h)" | bc)
        shares+=("$share")
        all_shares+=("$share")
    done
    failed=$(grep -F "$document: failed" "$work/convert.log" | sed 's/.*: failed: /failed: /' || true)
    printf '%-40s %5s %5s %5s  %s\n' "${name:0:40}" "$ours" "$lo" "$word" "${shares[*]:-$failed}"
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }
echo
echo "documents: $documents_n; page count equal to LibreOffice's: $agreeLo; to Word's: $agreeWord of $withWord"
echo "pages compared: ${#all_shares[@]}; median differing pixels: $(echo "${all_shares[*]:-}" | median) % (fuzz $fuzz, size $size)"
