#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds every libFuzzer target (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), seeded from the test
# fixtures. Corpora stay in build/fuzz/corpus/; a finding is written to build/fuzz/crashes/
# and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
root=build/fuzz
mkdir -p "$root/crashes"
failed=()
while IFS='|' read -r name seeds; do
    [[ -n "$name" ]] || continue
    corpus="$root/corpus/$name"
    mkdir -p "$corpus"
    seed_dirs=()
    for s in $seeds; do [[ -d "$s" ]] && seed_dirs+=("$s"); done
    echo "== fuzz_$name for ${seconds}s"
    if ! "$root/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$root/crashes/$name-" \
        "$corpus" "${seed_dirs[@]}" 2>"$root/$name.log"; then
        failed+=("$name")
        tail -40 "$root/$name.log"
    else
        grep -E 'stat::number_of_executed_units|Done' "$root/$name.log" | tail -2 || true
    fi
done < "$root/fuzz/fuzzers.txt"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "findings in: ${failed[*]} (inputs in $root/crashes/)"
    exit 1
fi
echo "no findings"
