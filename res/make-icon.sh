#!/usr/bin/env bash
# Draws the program icon (a page turning into a picture). Run by hand with ImageMagick; the
# result is committed so that building needs no drawing tools.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 xc:none \
    -fill '#2b5797' -draw 'roundrectangle 8,8 248,248 40,40' \
    -fill white -draw 'polygon 64,40 160,40 200,80 200,216 64,216' \
    -fill '#c9d6ea' -draw 'polygon 160,40 160,80 200,80' \
    -fill '#7fb3e6' -draw 'rectangle 84,112 180,196' \
    -fill '#3a7d44' -draw 'polygon 84,196 120,148 146,176 160,162 180,196' \
    -fill '#f2b632' -draw 'circle 160,130 160,140' \
    -strip PNG32:tessaly.png
