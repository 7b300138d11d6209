#!/usr/bin/env bash
# How tessaly-convert's pages agree with LibreOffice's own PDF export and with Word's own count.
# For each document: the page counts (ours, LibreOffice's, and Word's from docProps/app.xml of a
# .docx); then, page by page against LibreOffice's PDF drawn by pdftoppm into a picture of ours'
# size (the page in its own shape, as large as fits, centred on white, as ours are drawn):
# - whether the page differs visibly: both pictures blurred by a pixel, the pixels that still
#   differ by more than a quarter (ImageMagick's fuzz 25%) make up more than VISIBLE of the page;
# - the aspect of the page's content: the width ÷ height of the box round everything not white
#   on our page, divided by the same of LibreOffice's (1.000 when the page keeps its shape), on
#   pages whose content spans at least a fifth of the page each way; a document's is the
#   median of its pages'.
# Prints one line per document and a summary, which also says on how many documents
# LibreOffice's own count agrees with Word's.
# Usage: bench/pages/compare-with-libreoffice.sh [build folder] [documents...]
#   SIZE=small|medium|large (small), VISIBLE=0.05 (per cent of a page's pixels),
#   VERBOSE=1 prints each page's share of pixels apart and aspect, KEEP=1 keeps the scratch folder
#   bench/pages/compare-with-libreoffice.sh build ../shared/samples/*.doc*
# Needs LibreOffice (soffice), poppler-utils (pdftoppm, pdfinfo), unzip, bc and ImageMagick
# (convert, compare).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
shift || true
if (($#)); then documents=("$@"); else documents=("$here"/../../../shared/samples/*.doc*); fi
# The program names each document by its absolute path without . or .. in it; so must we, to
# find its line in the log.
mapfile -t documents < <(realpath -s -- "${documents[@]}")
size=${SIZE:-small}
visible=${VISIBLE:-0.05}
case $size in small | medium | large) ;; *) echo "SIZE must be small, medium or large"; exit 2 ;; esac
for tool in soffice pdftoppm pdfinfo unzip bc convert compare; do
    command -v $tool >/dev/null || { echo "$tool is missing"; exit 2; }
done

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
profile="file://$work/profile"
# LibreOffice marks tracked changes in a colour by author, by the order in which its process met
# the authors; tessaly-office marks them all in red. The same here, so that only layout and
# drawing differ.
mkdir -p "$work/profile/user"
{
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    for change in Insert Delete ChangedAttribute; do
        echo "<item oor:path=\"/org.openoffice.Office.Writer/Revision/TextDisplay/$change\"><prop oor:name=\"Color\" oor:op=\"fuse\"><value>16711680</value></prop></item>"
    done
    echo '</oor:items>'
} >"$work/profile/user/registrymodifications.xcu"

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
pagePoints() { # width height in points of page $2 of PDF $1 as shown, its rotation applied
    pdfinfo -f "$2" -l "$2" "$1" 2>/dev/null | awk -v p="$2" '
        $1 == "Page" && $2 == p && $3 == "size:" {w = $4; h = $6}
        $1 == "Page" && $2 == p && $3 == "rot:" {r = $4}
        END {if (r % 180) print h, w; else print w, h}'
}
# Where a page of pw x ph points goes on a W x H picture, as tessaly draws it: the limiting side
# takes the whole length, the other is rounded to the nearest pixel, the rest split evenly with
# the odd pixel at the right or bottom. Prints width height left top.
pageArea() {
    awk -v W="$1" -v H="$2" -v pw="$3" -v ph="$4" 'BEGIN {
        ws = W / pw; hs = H / ph; aw = W; ah = H
        if (ws < hs) { ah = int(ph * ws + 0.5); if (ah < 1) ah = 1; if (ah > H) ah = H }
        else { aw = int(pw * hs + 0.5); if (aw < 1) aw = 1; if (aw > W) aw = W }
        print aw, ah, int((W - aw) / 2), int((H - ah) / 2) }'
}
# Width / height of the box round what is not white on a W x H picture; "-" when the box spans
# less than a fifth of the picture either way, where a pixel more or less would weigh much.
contentAspect() {
    convert "$1" -fuzz 10% -format '%@' info: 2>/dev/null | awk -F'[x+]' -v W="$2" -v H="$3" '
        $1 >= W / 5 && $2 >= H / 5 {printf "%.4f\n", $1 / $2; next} {print "-"}'
}
short() { # the last 44 characters of a name
    local text=$1
    ((${#text} > 44)) && text=${text: -44}
    printf '%s' "$text"
}
median() { tr ' ' '\n' | { grep -v -e '^$' -e '^-$' || true; } | sort -g | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }

printf '%-44s %5s %5s %5s %9s %8s %7s\n' document ours lo word compared visibly aspect
documents_n=0 agreeLo=0 agreeWord=0 loAgreesWord=0 withWord=0
pages_n=0 visible_n=0 all_aspects=() aspect_off=0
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
        [ "$lo" = "$word" ] && loAgreesWord=$((loAgreesWord + 1))
    fi
    compared=0 differing=0 aspects=()
    for ((page = 1; page <= ours && page <= lo; page++)); do
        picture="$folder/$page.png"
        read -r w h < <(pngSize "$picture")
        read -r pw ph < <(pagePoints "$pdf" $page)
        read -r aw ah left top < <(pageArea "$w" "$h" "$pw" "$ph")
        pdftoppm -png -f $page -l $page -scale-to-x "$aw" -scale-to-y "$ah" -singlefile "$pdf" \
            "$work/lo-page"
        convert -size "${w}x$h" xc:white "$work/lo-page.png" -geometry "+$left+$top" -composite \
            "$work/lo.png"
        convert "$picture" -blur 0x1 "$work/ours-blurred.ppm"
        convert "$work/lo.png" -blur 0x1 "$work/lo-blurred.ppm"
        apart=$(compare -metric AE -fuzz 25% "$work/ours-blurred.ppm" "$work/lo-blurred.ppm" null: 2>&1 || true)
        apart=${apart%% *}
        compared=$((compared + 1))
        if [ "$(echo "100 * $apart > $visible * $w * $h" | bc)" = 1 ]; then
            differing=$((differing + 1))
        fi
        ourAspect=$(contentAspect "$picture" "$w" "$h")
        loAspect=$(contentAspect "$work/lo.png" "$w" "$h")
        pageAspect=-
        if [ "$ourAspect" != - ] && [ "$loAspect" != - ]; then
            pageAspect=$(echo "scale=4; $ourAspect / $loAspect" | bc)
            aspects+=("$pageAspect")
        fi
        if [ -n "${VERBOSE:-}" ]; then
            printf '    page %d: %s %% apart, aspect %s\n' $page \
                "$(echo "scale=3; 100 * $apart / ($w * $h)" | bc)" "$pageAspect"
        fi
    done
    pages_n=$((pages_n + compared))
    visible_n=$((visible_n + differing))
    aspect=$(echo "${aspects[*]:-}" | median)
    if [ "$aspect" != - ]; then
        all_aspects+=("$aspect")
        [ "$(echo "$aspect < 0.99 || $aspect > 1.01" | bc)" = 1 ] && aspect_off=$((aspect_off + 1))
    fi
    failed=$(grep -F "$document: failed" "$work/convert.log" | sed 's/.*: failed: /failed: /' || true)
    if ((compared)); then
        printf '%-44s %5s %5s %5s %9s %8s %7s\n' "$(short "$name")" "$ours" "$lo" "$word" "$compared" \
            "$differing" "$aspect"
    else
        printf '%-44s %5s %5s %5s  %s\n' "$(short "$name")" "$ours" "$lo" "$word" "${failed:-nothing compared}"
    fi
done
echo
echo "documents: $documents_n; page count equal to LibreOffice's: $agreeLo"
echo "page count equal to Word's: ours $agreeWord, LibreOffice's $loAgreesWord, of $withWord that carry one"
share=-
((pages_n)) && share=$(echo "scale=1; 100 * $visible_n / $pages_n" | bc)
echo "pages compared: $pages_n; differing visibly: $visible_n ($share %; blurred by a pixel, more than $visible % of the page apart by more than 25 %; size $size)"
echo "content aspect, ours / LibreOffice's, median of documents: $(echo "${all_aspects[*]:-}" | median); documents off by more than 1 %: $aspect_off of ${#all_aspects[@]}"
