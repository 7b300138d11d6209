#!/usr/bin/env bash
# Set-up, build and every test, headless.
#   scripts/test.sh [extra cmake arguments...]
#   TESSALY_BUILD=folder       builds there (default: build)
#   TESSALY_TEST_EXCLUDE=regex leaves out the tests whose names match
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSALY_BUILD:-build}
scripts/setup.sh "$build" "$@"
export QT_QPA_PLATFORM=offscreen
# A test that fails counts as failed: an intermittent failure is a fault to find, not to rerun.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 \
    ${TESSALY_TEST_EXCLUDE:+--exclude-regex "$TESSALY_TEST_EXCLUDE"}
