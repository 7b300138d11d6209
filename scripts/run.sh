#!/usr/bin/env bash
# Set-up, build and run the main job: the Tessaly window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tessaly is a desktop window and needs a graphical session, but neither DISPLAY nor" >&2
    echo "WAYLAND_DISPLAY is set. Run this from a desktop session, or on a virtual screen:" >&2
    echo "  xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/tessaly" >&2
    exit 1
fi
exec build/bin/tessaly "$@"
