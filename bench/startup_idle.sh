#!/usr/bin/env bash
# Start-up to the main window shown, resident memory once idle, and the idle cost (wake-ups
# per second, CPU seconds) of Brisklet against a minimal Qt Widgets program, under Xvfb.
# Usage: bench/startup_idle.sh BUILD_DIR [ROUNDS] [IDLE_SECONDS]
# Prints lines "RESULT<TAB>figure<TAB>ours<TAB>theirs<TAB>unit<TAB>goal" for bench/run.sh.
set -euo pipefail
build=$(realpath "$1")
rounds=${2:-5}
idle=${3:-60}
ours_bin="$build/app/brisklet"
min_bin="$build/bench/bench_minimal_qt"

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# A private copy, so the data folder is a fresh portable one.
cp "$ours_bin" "$work/brisklet"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

now_ns() { date +%s%N; }

# Seconds from exec to the window being mapped, and the process left running.
start_and_wait() {
    local title=$1; shift
    local t0 t1
    t0=$(now_ns)
    "$@" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "^${title}\$" >/dev/null
    t1=$(now_ns)
    startup=$(( (t1 - t0) / 1000 ))
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {
    local total=0 n
    for s in /proc/"$1"/task/*/status; do
        n=$(awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {s += $2} END {print s}' "$s" 2>/dev/null || echo 0)
        total=$((total + n))
    done
    echo "$total"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >"$work/ours.start"; : >"$work/min.start"; : >"$work/ours.rss"; : >"$work/min.rss"
for r in $(seq "$rounds"); do
    # A and B alternate so drift hits both.
    start_and_wait "TALMERA - Brisklet" "$work/brisklet"
    echo "$startup" >>"$work/ours.start"
    sleep 3
    rss_kb "$pid" >>"$work/ours.rss"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    start_and_wait "Minimal Qt program" "$min_bin"
    echo "$startup" >>"$work/min.start"
    sleep 3
    rss_kb "$pid" >>"$work/min.rss"
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
printf 'RESULT\tstart-up to window shown vs minimal Qt\t%s\t%s\tus\t1.3\n' \
    "$(median <"$work/ours.start")" "$(median <"$work/min.start")"
printf 'RESULT\tresident memory once idle vs minimal Qt\t%s\t%s\tKiB\t1.3\n' \
    "$(median <"$work/ours.rss")" "$(median <"$work/min.rss")"

# Idle cost: after the update check has had time to end (it starts after one second and
# gives up on an unreachable host within its time-outs).
start_and_wait "TALMERA - Brisklet" "$work/brisklet"
sleep 15
hz=$(getconf CLK_TCK)
c0=$(cpu_ticks "$pid"); w0=$(switches "$pid")
sleep "$idle"
c1=$(cpu_ticks "$pid"); w1=$(switches "$pid")
kill "$pid"; wait "$pid" 2>/dev/null || true
printf 'RESULT\tidle wake-ups per second (goal: 1)\t%s\t1\twake-ups/s\t1\n' \
    "$(awk -v a="$w0" -v b="$w1" -v s="$idle" 'BEGIN {printf "%.2f", (b - a) / s}')"
printf 'RESULT\tidle CPU over %ss (goal: 0.05 s)\t%s\t0.05\ts\t1\n' "$idle" \
    "$(awk -v a="$c0" -v b="$c1" -v hz="$hz" 'BEGIN {printf "%.3f", (b - a) / hz}')"
