#!/usr/bin/env bash
# One reproducible benchmark run: builds the Release benchmarks, runs every comparison
# side by side (ours and the yardstick alternating, several rounds, medians or best) and
# prints one table of ratios. Usage: bench/run.sh [--quick]
# Each benchmark prints "RESULT<TAB>figure<TAB>ours<TAB>yardstick<TAB>unit<TAB>max ratio".
set -euo pipefail
cd "$(dirname "$0")/.."
quick=${1:-}
scripts/setup.sh xvfb xauth x11-utils xdotool procps strace python3-psutil
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
build=build/bench
log=$(mktemp)
trap 'rm -f "$log"' EXIT

section() { echo "== $1" >&2; }

rounds=15; starts=11; idle=60; about=10
[[ "$quick" == "--quick" ]] && { rounds=5; starts=5; idle=20; about=5; }

section "process snapshot over 2,000 processes"
BENCH_BUILD_DIR= bench/discovery.sh 2000 "$rounds" | tee -a "$log" >&2
section "terminating 2,000 matching processes"
"$build/bench/bench_terminate" | tee -a "$log" >&2 || true
section "list file load and save"
"$build/bench/bench_listfile" | tee -a "$log" >&2 || true
section "start-up, memory and idle cost"
bench/startup_idle.sh "$build" "$starts" "$idle" | tee -a "$log" >&2
section "about window animation"
BUILD="$PWD/$build" bench/about_cpu.sh "$about" | tee -a "$log" >&2

echo
echo "| figure | ours | yardstick | unit | ratio | goal | met |"
echo "| --- | ---: | ---: | --- | ---: | ---: | --- |"
grep '^RESULT' "$log" | while IFS=$'\t' read -r _ figure ours base unit goal; do
    ratio=-; met=-
    if [[ "$base" != "-" ]]; then
        ratio=$(awk -v a="$ours" -v b="$base" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }')
    fi
    if [[ "$goal" != "-" && "$ratio" != "-" ]]; then
        met=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g ? "yes" : "NO") }')
        goal="<= $goal"
    fi
    echo "| $figure | $ours | $base | $unit | $ratio | $goal | $met |"
done
echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -r)"
