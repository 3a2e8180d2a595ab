#!/usr/bin/env bash
# Process snapshot benchmark: starts 2,000 copies of sleep under a name unique to this
# run, times ReadSystem beside a bare /proc scan, ps and psutil, then kills exactly the
# processes it started. Usage: bench/discovery.sh [count] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
rounds=${2:-15}

# psutil is only for this comparison, so it is installed here and not by setup.sh.
if ! /usr/bin/python3 -c 'import psutil' 2>/dev/null; then
    if [[ $(id -u) -eq 0 ]]; then SUDO=(); else SUDO=(sudo); fi
    "${SUDO[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends \
        python3-psutil >/dev/null
fi

# BENCH_BUILD_DIR builds elsewhere than the preset's folder (same settings).
build=${BENCH_BUILD_DIR:-build/bench}
if [[ -n ${BENCH_BUILD_DIR:-} ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISKLET_TESTS=OFF \
        -DBRISKLET_BENCH=ON >/dev/null
    cmake --build "$build" -j2 --target bench_discovery >/dev/null
else
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target bench_discovery >/dev/null
fi

work=$(mktemp -d)
name="bkbench-$$-$RANDOM"
cp /bin/sleep "$work/$name"
pids=()
cleanup() {
    if ((${#pids[@]})); then
        kill -KILL "${pids[@]}" 2>/dev/null || true
        wait "${pids[@]}" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

for ((i = 0; i < count; i++)); do
    "$work/$name" 600 &
    pids+=($!)
done

QT_QPA_PLATFORM=offscreen "$build/bench/bench_discovery" "$name" "$count" "$rounds"
