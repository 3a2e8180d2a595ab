#!/usr/bin/env bash
# CPU use of the open about window over 10 s under a virtual X display (Xvfb), for the
# program and for the X server that shows it. Goal: the program at most 3% of one core.
#
#   bench/about_cpu.sh [seconds] [screenshot.png]
# BUILD (default build/bench) is the build folder; it is configured with the benchmarks.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build/bench}
seconds=${1:-10}
shot=${2:-}

if ! command -v Xvfb >/dev/null; then
    if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
    "${SUDO[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends xvfb >/dev/null
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKLET_TESTS=OFF \
    -DBRISKLET_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target bench_about >/dev/null

# Our own X server on a free display number, ended when we are.
displayfile=$(mktemp)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$displayfile" 2>/dev/null &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 50); do
    [[ -s "$displayfile" ]] && break
    sleep 0.1
done
display=":$(head -n1 "$displayfile")"

ticks() { awk '{print $14 + $15}' "/proc/$xpid/stat"; }
hz=$(getconf CLK_TCK)
x0=$(ticks)
args=(--seconds "$seconds")
[[ -n "$shot" ]] && args+=(--screenshot "$shot")
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bench/bench_about" "${args[@]}"
x1=$(ticks)
awk -v t=$((x1 - x0)) -v hz="$hz" -v s="$((seconds + 1))" \
    'BEGIN { printf "X server: %.2f s of CPU over the run (%.2f%% of one core)\n", t / hz, 100 * t / hz / s }'
