#!/usr/bin/env bash
# Builds Brisklet (Release) and starts it. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec build/release/app/brisklet "$@"
