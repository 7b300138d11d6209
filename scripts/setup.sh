#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, then configures and builds.
# Usage: scripts/setup.sh [build folder] [extra cmake arguments...]
#        scripts/setup.sh --packages-only   (installs, builds nothing: the image's first layer)
# TESSALY_BUILD_TARGETS="a b" builds only those targets (the image builds what it installs).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi

# Pages are laid out by LibreOffice 25.2 from Debian's bookworm-backports: it lays out closer to
# Word than 7.4 and runs about twice as fast. Only LibreOffice's own packages come from there.
backports_source=/etc/apt/sources.list.d/tessaly-bookworm-backports.sources
backports_pin=/etc/apt/preferences.d/tessaly-libreoffice-backports
added_source=false
if [ ! -e "$backports_source" ] && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    $sudo tee "$backports_source" >/dev/null <<'SOURCE'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCE
    added_source=true
fi
if [ ! -e "$backports_pin" ]; then
    $sudo tee "$backports_pin" >/dev/null <<'PIN'
Package: src:libreoffice
Pin: release n=bookworm-backports
Pin-Priority: 990
PIN
    added_source=true
fi

# Writer draws a document's equations (Word's own and old Equation Editor objects) with
# LibreOffice's formula module, libreoffice-math, or leaves a blank gap; charts and drawings are
# in LibreOffice's core.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-pdf-dev libqt6pdf6 qt6-qpa-plugins qt6-translations-l10n
    libreoffice-writer libreoffice-math libreofficekit-dev libreoffice-dev libqpdf-dev libzip-dev
    libgsf-1-dev libfontconfig-dev
    python3-uno
    libturbojpeg0-dev libjpeg62-turbo-dev libwebp-dev libtiff-dev zlib1g-dev
    libgoogle-perftools-dev libexpected-dev libboost-dev
    fonts-noto-cjk fonts-liberation fonts-liberation2 fonts-crosextra-carlito
    fonts-crosextra-caladea fonts-arphic-ukai fonts-cwtex-fs fonts-wine fonts-ipafont-gothic
    fonts-ipafont-mincho fonts-dejavu-core fonts-open-sans fonts-urw-base35 fonts-ebgaramond
    fonts-droid-fallback
    fontconfig poppler-utils webp bc xvfb xauth help2man locales
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# An older LibreOffice (7.4 from bookworm itself) is replaced by 25.2.
case "$(dpkg-query -W -f='${Version}' libreoffice-core 2>/dev/null || true)" in
    4:25.*) ;;
    *) missing+=(libreoffice-core) ;;
esac
if ((${#missing[@]})) || [ "$added_source" = true ]; then
    if ((${#missing[@]})); then echo "Installing: ${missing[*]}"; fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

# The window gives the system's errors in Chinese from glibc's own translation, which needs the
# Chinese locale to exist whatever the desktop's language.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    $sudo sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
fi

[ "${1:-}" = --packages-only ] && exit 0
build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086 # a list of targets
cmake --build "$build" ${TESSALY_BUILD_TARGETS:+--target $TESSALY_BUILD_TARGETS}
