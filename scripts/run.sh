#!/usr/bin/env bash
# Set-up, build and run the main job: the Tessaly window.
#   scripts/run.sh                  the window
#   scripts/run.sh convert ARGS...  the command line, tessaly-convert ARGS...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
if [ "${1:-}" = convert ]; then
    shift
    exec build/bin/tessaly-convert "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tessaly is a desktop window and needs a graphical session, but neither DISPLAY nor" >&2
    echo "WAYLAND_DISPLAY is set. Run this from a desktop session, or on a virtual screen:" >&2
    echo "  xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/tessaly" >&2
    echo "The command line needs no screen: scripts/run.sh convert --help" >&2
    exit 1
fi
exec build/bin/tessaly "$@"
