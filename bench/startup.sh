#!/usr/bin/env bash
# Start-up of the app, offscreen, from the process start to its first painted frame, beside a bare Qt window
# of the same size (bench_startup_empty: Qt Widgets alone, none of the app's libraries); and the peak memory
# (maximum resident set) of each case.
#   bench/startup.sh [--fonts folder|count] [build-dir] [rounds] [warm-up rounds] [another app]
#                                                                             (default: build/release, 21, 3)
# Cases: the first launch (the guide), a later launch logged out (login), logged in (main menu). Target: each
# case's median ratio to the bare window at most 1.8; the script exits 1 when a case misses it. With --fonts,
# every case (the bare window too) runs as a user whose own fonts (~/.fonts) are those of the folder, or that
# many copies of the system's TrueType fonts, each a family of its own (made by bench_font_copies); their
# caches are made once before the rounds, in that user's cache folder, as a desktop keeps them. Another app
# binary (an earlier build, say) runs the same three cases in the same rounds, shown beside as "other: ...";
# its figures are not held to the target.
#
# Method. The clock starts in the shell just before the process is started (the same wrapper for every
# case) and stops at the first frame: with CHENGLAN_QUIT_AFTER_FIRST_PAINT the process prints the wall
# clock ("first-paint-us") on the event loop's next turn after its first screen has been painted, then
# quits, so the time to tear the process down is not counted. The cases take turns in every round (bare
# window, guide, login, main menu, then the other app's), so that a slower or faster moment of the machine
# falls on all of them alike; the first rounds warm the file cache and are thrown away. Each round gives each
# case's ratio to the bare window of the same round; printed are the median time of each case, the median of
# its ratios and their spread (the 25th to 75th percentile, and the smallest to the largest), and the load
# average before and after.
set -euo pipefail
cd "$(dirname "$0")/.."

fonts=
if [ "${1:-}" = --fonts ]; then
    fonts=${2:?--fonts takes a folder or a count}
    shift 2
fi
build=${1:-build/release}
rounds=${2:-21}
warmup=${3:-3}
other=${4:-}
app="$build/chenglan-parking"
empty="$build/bench/bench_startup_empty"
for binary in "$app" "$empty" ${other:+"$other"}; do
    [ -x "$binary" ] || { echo "missing $binary: build it first (cmake --build --preset release)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export CHENGLAN_QUIT_AFTER_FIRST_PAINT=1
# No server: the main menu's user request fails at once on a closed loopback port.
export CHENGLAN_APP_SERVER=http://127.0.0.1:9

if [ -n "$fonts" ]; then
    user="$work/user"
    mkdir -p "$user/.cache/fontconfig"
    if [[ $fonts =~ ^[0-9]+$ ]]; then
        mkdir "$user/.fonts"
        mapfile -t sources < <(find /usr/share/fonts -name '*.ttf' | sort | head -n 8)
        "$build/bench/bench_font_copies" "$user/.fonts" "$fonts" "${sources[@]}"
    else
        ln -s "$(realpath "$fonts")" "$user/.fonts"
    fi
    # The caches go to the user's cache folder (fc-cache run by root would write the system's).
    cat >"$work/fc-cache.conf" <<XML
<fontconfig><dir>$user/.fonts</dir><cachedir>$user/.cache/fontconfig</cachedir></fontconfig>
XML
    HOME="$user" FONTCONFIG_FILE="$work/fc-cache.conf" fc-cache "$user/.fonts"
    export HOME="$user" XDG_CACHE_HOME="$user/.cache" XDG_DATA_HOME="$user/.local/share"
    echo "with $(find -L "$user/.fonts" -type f | wc -l) more fonts in ~/.fonts"
fi

# A settings store as a previous launch leaves it.
settings() { # loggedIn
    cat <<JSON
{"everLaunched":{"kind":"boolean","value":true},"firstLaunch":{"kind":"boolean","value":true},
 "lmFirstRunApp":{"kind":"boolean","value":true},"lmAppVersion":{"kind":"text","value":"1.0(1)"},
 "lmLoginAccount":{"kind":"text","value":"13800138000"},"lmLoginPasswd":{"kind":"text","value":"123456"},
 "lmLoginStatus":{"kind":"boolean","value":$1}}
JSON
}
fresh() { :; }
loggedOut() { settings false >"$1/settings.json"; }
loggedIn() { settings true >"$1/settings.json"; }

# One run of one case: the milliseconds from the start to the first frame go to $work/<name>.times (after
# the warm-up), the maximum RSS (KB) to $work/<name>.rss.
run_once() { # keep name setup-function command...
    local keep=$1 name=$2 setup=$3
    shift 3
    local home="$work/home"
    rm -rf "$home" && mkdir -p "$home"
    "$setup" "$home"
    local start=$EPOCHREALTIME
    CHENGLAN_HOME="$home" /usr/bin/time -f "%M" -o "$work/rss" "$@" >"$work/out" 2>/dev/null
    local painted
    painted=$(awk '$1 == "first-paint-us" { print $2 }' "$work/out")
    [ -n "$painted" ] || { echo "$name: no first paint reported" >&2; exit 1; }
    [ "$keep" = yes ] || return 0
    awk -v s="$start" -v p="$painted" 'BEGIN { printf "%.2f\n", (p - s * 1e6) / 1000 }' >>"$work/$name.times"
    tail -n 1 "$work/rss" >>"$work/$name.rss"
}

cases=(guide-first-launch login-screen main-menu)
[ -z "$other" ] || cases+=(other:guide-first other:login-screen other:main-menu)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq 1 $((warmup + rounds))); do
    keep=yes
    [ "$round" -gt "$warmup" ] || keep=no
    run_once $keep bare-window fresh "$empty"
    run_once $keep guide-first-launch fresh "$app"
    run_once $keep login-screen loggedOut "$app"
    run_once $keep main-menu loggedIn "$app"
    [ -n "$other" ] || continue
    run_once $keep other:guide-first fresh "$other"
    run_once $keep other:login-screen loggedOut "$other"
    run_once $keep other:main-menu loggedIn "$other"
done

# Quantile q (0..1) of the numbers in a file, by linear interpolation.
quantile() { # file q
    sort -g "$1" | awk -v q="$2" '{ a[NR] = $1 } END { p = 1 + (NR - 1) * q; i = int(p); f = p - i;
        printf "%.2f", (i < NR) ? a[i] + f * (a[i + 1] - a[i]) : a[NR] }'
}

target=1.8
echo "start to first frame: $rounds rounds after $warmup of warm-up, the cases taking turns in each round"
echo "load average (1, 5, 15 min) $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after, on $(nproc) processors"
printf '%-20s %9s %9s   %s\n' case "median" "peak RSS" "ratio to the bare window: median [25%-75%] (min-max)"
missed=()
for name in bare-window "${cases[@]}"; do
    median=$(quantile "$work/$name.times" 0.5)
    peak=$(sort -n "$work/$name.rss" | tail -n 1)
    line=$(printf '%-20s %6s ms %6.1f MB' "$name" "$median" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')")
    if [ "$name" != bare-window ]; then
        paste "$work/$name.times" "$work/bare-window.times" | awk '{ print $1 / $2 }' >"$work/$name.ratios"
        r=$(quantile "$work/$name.ratios" 0.5)
        line+=$(printf '   %.2f x [%.2f-%.2f] (%.2f-%.2f)' "$r" \
            "$(quantile "$work/$name.ratios" 0.25)" "$(quantile "$work/$name.ratios" 0.75)" \
            "$(quantile "$work/$name.ratios" 0)" "$(quantile "$work/$name.ratios" 1)")
        if [[ $name != other:* ]]; then
            line+="  target at most $target"
            awk -v r="$r" -v t="$target" 'BEGIN { exit !(r > t) }' && missed+=("$name")
        fi
    fi
    echo "$line"
done
if [ ${#missed[@]} -gt 0 ]; then
    echo "missed the target of at most $target x the bare window: ${missed[*]}" >&2
    exit 1
fi
