#!/usr/bin/env bash
# Set-up, build and run the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
echo "Built into build/. Nothing to run yet."
