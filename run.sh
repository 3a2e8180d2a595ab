#!/usr/bin/env bash
# Builds Brisklet (Release) and starts it. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
# Without a display the schedule runs headless in this terminal.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec build/release/app/brisklet --headless "$@"
fi
exec build/release/app/brisklet "$@"
