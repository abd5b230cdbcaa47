#!/usr/bin/env bash
# Start-up of the app, offscreen, from the process start to the first paint of its root screen, beside an
# empty Qt window of the same size; and the peak memory (maximum resident set) at that moment.
#   bench/startup.sh [build-dir] [runs]      (default: build/release, 15 runs)
# Cases: the first launch (the guide), a later launch logged out (login), logged in (main menu).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
runs=${2:-15}
app="$build/chenglan-parking"
empty="$build/bench/bench_startup_empty"
for binary in "$app" "$empty"; do
    [ -x "$binary" ] || { echo "missing $binary: build it first (cmake --build --preset release)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export CHENGLAN_QUIT_AFTER_FIRST_PAINT=1
# No server: the main menu's user request fails at once on a closed loopback port.
export CHENGLAN_APP_SERVER=http://127.0.0.1:9

# A settings store as a previous launch leaves it.
settings() { # loggedIn
    cat <<JSON
{"everLaunched":{"kind":"boolean","value":true},"firstLaunch":{"kind":"boolean","value":true},
 "lmFirstRunApp":{"kind":"boolean","value":true},"lmAppVersion":{"kind":"text","value":"1.0(1)"},
 "lmLoginAccount":{"kind":"text","value":"13800138000"},"lmLoginPasswd":{"kind":"text","value":"123456"},
 "lmLoginStatus":{"kind":"boolean","value":$1}}
JSON
}

# One run of one case: its wall time (ms) goes to $work/<name>.times, its maximum RSS (KB) to $work/<name>.rss.
run_once() { # name setup-function command...
    local name=$1 setup=$2
    shift 2
    local home="$work/home"
    rm -rf "$home" && mkdir -p "$home"
    "$setup" "$home"
    local start=$EPOCHREALTIME
    CHENGLAN_HOME="$home" /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", (e - s) * 1000 }' >>"$work/$name.times"
    tail -n 1 "$work/rss" >>"$work/$name.rss"
}

# The median wall time (ms) and the largest maximum RSS (MB) of a case.
report() { # name
    local median peak
    median=$(sort -n "$work/$1.times" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    peak=$(sort -n "$work/$1.rss" | tail -n 1)
    printf '%-28s %8s ms %8.1f MB\n' "$1" "$median" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    echo "$median" >"$work/$1.ms"
}

fresh() { :; }
loggedOut() { settings false >"$1/settings.json"; }
loggedIn() { settings true >"$1/settings.json"; }

echo "start to first paint, median of $runs runs (the cases take turns); peak memory (max RSS)"
for _ in $(seq 1 "$runs"); do
    run_once empty-window fresh "$empty"
    run_once guide-first-launch fresh "$app"
    run_once login-screen loggedOut "$app"
    run_once main-menu loggedIn "$app"
done
for name in empty-window guide-first-launch login-screen main-menu; do
    report "$name"
done

base=$(cat "$work/empty-window.ms")
for name in guide-first-launch login-screen main-menu; do
    awk -v n="$name" -v t="$(cat "$work/$name.ms")" -v b="$base" \
        'BEGIN { printf "%-28s %.2f x the empty window (target at most 2)\n", n, t / b }'
done
