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
trap 'kill $(jobs -p) ${XEV_PID:-} 2>/dev/null || true; rm -rf "$work"' EXIT
# A private copy, so the data folder is a fresh portable one.
cp "$ours_bin" "$(dirname "$ours_bin")/brisklet-post" "$work/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

now_ns() { date +%s%N; }

# Map events of every top-level window, read as they come: the first map of a window that
# is not a popup marks the main window shown (xdotool's --sync polls only twice a second).
coproc XEV { exec stdbuf -oL xev -root -event substructure; }
sleep 0.5

# Microseconds from exec to the window being mapped, and the process left running.
start_and_wait() {
    local t0 t1 line seen=
    # Events of earlier rounds are not this one's.
    while read -r -t 0.05 -u "${XEV[0]}" line; do :; done
    t0=$(now_ns)
    "$@" >/dev/null 2>&1 &
    pid=$!
    while read -r -u "${XEV[0]}" line; do
        if [[ "$line" == MapNotify* ]]; then
            seen=1
        elif [[ -n "$seen" && "$line" == *"override NO"* ]]; then
            break
        elif [[ -n "$seen" && "$line" == *"override YES"* ]]; then
            seen=
        fi
    done
    t1=$(now_ns)
    startup=$(( (t1 - t0) / 1000 ))
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# Nanoseconds on a CPU, all threads (clock ticks would be too coarse for an idle minute).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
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
    start_and_wait "$work/brisklet"
    echo "$startup" >>"$work/ours.start"
    sleep 3
    rss_kb "$pid" >>"$work/ours.rss"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    start_and_wait "$min_bin"
    echo "$startup" >>"$work/min.start"
    sleep 3
    rss_kb "$pid" >>"$work/min.rss"
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
printf 'RESULT\tstart-up to window shown vs minimal Qt\t%s\t%s\tus\t1.3\n' \
    "$(median <"$work/ours.start")" "$(median <"$work/min.start")"
printf 'RESULT\tresident memory once idle vs minimal Qt\t%s\t%s\tKiB\t1.3\n' \
    "$(median <"$work/ours.rss")" "$(median <"$work/min.rss")"

# Idle cost, once the update check has had time to end (it starts a second after the
# window and gives up on an unreachable host within its time-outs): CPU seconds and thread
# wake-ups (context switches of every thread) over IDLE seconds, then the timer wake-ups
# (polls of any thread that ended on their time-out) over 20 s under strace. The floor is
# the minimal program with its caption counting down once a second, as our run button does.
idle_cost() {
    local tag=$1; shift
    start_and_wait "$@"
    sleep 15
    local c0 c1 w0 w1
    c0=$(cpu_ns "$pid"); w0=$(switches "$pid")
    sleep "$idle"
    c1=$(cpu_ns "$pid"); w1=$(switches "$pid")
    awk -v a="$c0" -v b="$c1" 'BEGIN {printf "%.3f", (b - a) / 1e9}' >"$work/$tag.cpu"
    awk -v a="$w0" -v b="$w1" -v s="$idle" 'BEGIN {printf "%.2f", (b - a) / s}' >"$work/$tag.wake"
    timeout 20 strace -f -qq -e trace=poll,ppoll -p "$pid" -o "$work/$tag.strace" 2>/dev/null || true
    awk '/= 0 \(Timeout\)/ {n++} END {printf "%.2f", n / 20}' "$work/$tag.strace" >"$work/$tag.timers"
    kill "$pid"; wait "$pid" 2>/dev/null || true
}
idle_cost ours "$work/brisklet"
idle_cost floor "$min_bin" --tick

printf 'RESULT\tidle timer wake-ups per second (goal: 1)\t%s\t1\twake-ups/s\t1\n' "$(cat "$work/ours.timers")"
printf 'RESULT\tidle timer wake-ups per second, floor: minimal Qt with a 1 Hz caption\t%s\t1\twake-ups/s\t-\n' "$(cat "$work/floor.timers")"
printf 'RESULT\tidle thread wake-ups per second vs minimal Qt with a 1 Hz caption\t%s\t%s\twake-ups/s\t-\n' \
    "$(cat "$work/ours.wake")" "$(cat "$work/floor.wake")"
printf 'RESULT\tidle CPU over %ss (goal: 0.05 s)\t%s\t0.05\ts\t1\n' "$idle" "$(cat "$work/ours.cpu")"
printf 'RESULT\tidle CPU over %ss vs minimal Qt with a 1 Hz caption\t%s\t%s\ts\t-\n' "$idle" \
    "$(cat "$work/ours.cpu")" "$(cat "$work/floor.cpu")"
