#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, then configures and builds.
# Usage: scripts/setup.sh [build folder] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-pdf-dev libqt6pdf6 qt6-qpa-plugins qt6-translations-l10n
    libreoffice-writer-nogui libreofficekit-dev libqpdf-dev libzip-dev
    fonts-noto-cjk fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea
    xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
