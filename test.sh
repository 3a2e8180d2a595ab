#!/usr/bin/env bash
# Builds the tests (Debug, AddressSanitizer and UndefinedBehaviorSanitizer) and runs them.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset debug-asan >/dev/null
cmake --build --preset debug-asan
export QT_QPA_PLATFORM=offscreen
ctest --preset debug-asan "$@"
