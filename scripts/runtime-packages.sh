#!/usr/bin/env bash
# The Debian packages that the programs installed under a staging folder run with: those that
# own the libraries they link, and those they load or read at run time (LibreOffice, Qt's
# platform plugins and translations, the fonts). One name per line, sorted. A library that no
# package owns fails here, in the image's build stage, not later in the program.
# Usage: scripts/runtime-packages.sh STAGING
set -euo pipefail
staging=${1:?the staging folder}
{
    find "$staging" -type f -perm -u+x -exec ldd {} + | awk '$2 == "=>" && $3 ~ /^\// {print $3}' |
        sort -u | while read -r lib; do
            dpkg -S "$lib" 2>/dev/null || dpkg -S "${lib#/usr}" 2>/dev/null || dpkg -S "/usr$lib"
        done | grep -v '^diversion' | cut -d: -f1 | tr ', ' '\n\n'
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' \
        libreoffice-writer libreoffice-math qt6-qpa-plugins qt6-translations-l10n fontconfig \
        'fonts-*' | awk '$1 == "ii" {print $2}'
} | grep -v '^$' | sort -u
