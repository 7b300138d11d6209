#!/usr/bin/env bash
# Draws the window's skin: the main background (999 × 996) and the About emblem (499 × 499).
# Run by hand with ImageMagick and the Noto CJK fonts; the results are committed so that
# building needs no drawing tools.
set -euo pipefail
cd "$(dirname "$0")"

bold=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
regular=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
grey='#e9e9e9'

# The window stretches the background to about 615 × 700 pixels, narrowing it more than it
# lowers it, so the lettering is drawn a little wide (-scale on the text layers) to come out
# upright. All artwork stays in rows 11 to 138; the rest is the flat grey that the busy
# indicator's clearing colour matches.
convert -size 999x996 "xc:$grey" \
    \( -size 959x128 gradient:'#2b5797-#3f7cc0' -rotate 270 -resize '959x128!' \
       \( -size 959x128 xc:black -fill white -draw 'roundrectangle 0,0 958,127 22,22' \) \
       -alpha off -compose copy_opacity -composite \) \
    -geometry +20+11 -compose over -composite \
    -fill white -draw 'polygon 52,30 112,30 136,54 136,120 52,120' \
    -fill '#c9d6ea' -draw 'polygon 112,30 112,54 136,54' \
    -fill '#7fb3e6' -draw 'rectangle 64,66 124,110' \
    -fill '#3a7d44' -draw 'polygon 64,110 86,82 102,98 110,90 124,110' \
    -fill '#f2b632' -draw 'circle 112,76 112,82' \
    \( -background none -fill white -font "$bold" -pointsize 56 label:'Tessaly' \
       -resize '121%x100%!' \) -geometry +164+8 -composite \
    \( -background none -fill '#dce8f6' -font "$regular" -pointsize 26 \
       label:'Word 文档批量转图片  ·  一页一图' -resize '121%x100%!' \) \
    -geometry +168+90 -composite \
    -alpha off -strip -type TrueColor PNG24:skin/main-background.png

# The maker's emblem: a light rock over water on a deep green square, filling the square to
# its edges so that its place in the About box is plain to see.
convert -size 499x499 gradient:'#2f7a5a-#1d4d3a' \
    -fill '#e9f3ee' -draw 'circle 249,210 249,70' \
    -fill '#2f7a5a' -draw 'polygon 120,290 205,150 250,215 290,165 380,290' \
    -fill '#8cc7a8' -draw 'polygon 205,150 228,188 205,180 186,182' \
    -fill '#8cc7a8' -draw 'polygon 290,165 308,190 290,186 276,188' \
    -fill '#9fd0e6' -draw 'rectangle 120,298 380,306' \
    -fill '#9fd0e6' -draw 'rectangle 150,316 350,322' \
    -fill white -font "$bold" -pointsize 64 -gravity north -annotate +0+360 '青岩图像' \
    -alpha off -strip -type TrueColor PNG24:skin/about-emblem.png
