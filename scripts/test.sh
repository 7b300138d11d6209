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
# A test that fails is run once more before it counts as failed: on two loaded processors a
# LibreOffice start can miss a limit now and then. Both runs' output stays in the log.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 --repeat until-pass:2 \
    ${TESSALY_TEST_EXCLUDE:+--exclude-regex "$TESSALY_TEST_EXCLUDE"}
