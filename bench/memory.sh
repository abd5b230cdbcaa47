#!/usr/bin/env bash
# Peak memory of a tour of every live screen (bench_screen_tour) against a bare Qt window of the same size
# (bench_startup_empty: Qt Widgets alone, none of the app's libraries), both offscreen.
#   bench/memory.sh [build-dir] [rounds] [warm-up rounds]      (default: build/release, 11, 2)
#
# Method. The peak is the process's maximum resident set (VmHWM): the tour reads its own at the end and
# prints it ("peak-rss-kb"; its devserver is another process and does not count), the bare window's is
# taken by /usr/bin/time (%M, the same figure for a process without children) after its first paint. The two
# take turns in every round, the bare window first, so that a busier or quieter moment of the machine falls
# on both; the first rounds warm the file cache and are thrown away. Each round gives the ratio of the tour's
# peak to the bare window's of the same round; printed are the median peak of each side, the median ratio
# and its spread (the 25th to 75th percentile, and the smallest to the largest), and the load average before
# and after. Target: a median ratio of at most 2.5; the script exits 1 when it misses.
# Guidance's prompts are made but not played (CHENGLAN_SPEECH_OUTPUT=none), as on a machine without sound.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
rounds=${2:-11}
warmup=${3:-2}
tour="$build/bench/bench_screen_tour"
empty="$build/bench/bench_startup_empty"
for binary in "$tour" "$empty"; do
    [ -x "$binary" ] || { echo "missing $binary: build it first (cmake --build --preset release)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen CHENGLAN_SPEECH_OUTPUT=none
unset CHENGLAN_SCREENSHOTS
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

for round in $(seq 1 $((warmup + rounds))); do
    CHENGLAN_HOME="$work" /usr/bin/time -f %M -o "$work/rss" "$empty" >/dev/null 2>&1
    emptyKb=$(tail -n 1 "$work/rss")
    "$tour" >"$work/tour.out" 2>"$work/tour.err" || { cat "$work/tour.err" >&2; exit 1; }
    tourKb=$(awk '$1 == "peak-rss-kb" { print $2 }' "$work/tour.out")
    echo "round $round: bare window $emptyKb KB, tour $tourKb KB"
    [ "$round" -gt "$warmup" ] || continue
    echo "$emptyKb" >>"$work/empty"
    echo "$tourKb" >>"$work/tour"
    awk -v t="$tourKb" -v e="$emptyKb" 'BEGIN { print t / e }' >>"$work/ratio"
done

# The q-quantile (0..1) of a file's numbers, interpolated between neighbours.
at() { # file q
    sort -g "$1" | awk -v q="$2" '{ v[NR] = $1 } END { x = 1 + (NR - 1) * q; i = int(x);
        printf "%.2f", (i < NR) ? v[i] + (x - i) * (v[i + 1] - v[i]) : v[NR] }'
}
mb() { awk -v k="$(at "$1" 0.5)" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

target=2.5
ratio=$(at "$work/ratio" 0.5)
echo "peak resident memory: $rounds rounds after $warmup of warm-up, the two sides taking turns in each round"
echo "load average (1, 5, 15 min) $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) processors"
echo "bare window   median $(mb "$work/empty")"
echo "screen tour   median $(mb "$work/tour")"
printf 'ratio         %.2f x [%.2f-%.2f] (%.2f-%.2f)  target at most %s\n' "$ratio" \
    "$(at "$work/ratio" 0.25)" "$(at "$work/ratio" 0.75)" "$(at "$work/ratio" 0)" "$(at "$work/ratio" 1)" "$target"
if awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }'; then
    echo "missed the target: the tour's peak is $ratio x the bare window's, above $target" >&2
    exit 1
fi
