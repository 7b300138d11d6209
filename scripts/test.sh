#!/usr/bin/env bash
# Set-up, build and every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSALY_BUILD:-build}
scripts/setup.sh "$build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2
