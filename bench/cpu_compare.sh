#!/usr/bin/env bash
# Processor use and memory while aiming, Fizzlepop beside another bubble
# shooter (Frozen Bubble 2, 640x480), both running at once, each in its own
# virtual X server, both aimed for real: Fizzlepop by the pointer held down
# and swept over its board, the other by its arrow keys held in turn with
# the pointer over its window (without a window manager the keyboard goes
# where the pointer is). The other game plays a fixed level with its shot
# time limit off. Processor use is sampled repeatedly over the same
# intervals for both; medians of the samples and of their ratios are printed.
#
#   bench/cpu_compare.sh [BUILD_DIR] [SAMPLES] [SECONDS]
#
# Needs Xvfb and xdotool; the other game comes from Debian's package:
#   apt-get install xvfb xdotool frozen-bubble
# Not run by CI: it takes a few minutes and measures a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
samples=${2:-6}
seconds=${3:-5}
game="$build/bin/fizzlepop"
other=/usr/games/frozen-bubble
settle=8  # seconds before measuring: both levels open and settle

[ -x "$game" ] || { echo "no $game: build first (scripts/build)" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "needs Xvfb and xdotool: apt-get install xvfb xdotool" >&2; exit 2; }
have_other=1
[ -x "$other" ] || { have_other=0; echo "frozen-bubble is not installed (apt-get install frozen-bubble); measuring Fizzlepop alone" >&2; }
# shellcheck source=bench/x_session.sh
. bench/x_session.sh
work=$(mktemp -d)
trap 'clean_up; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/home"

# Holds the left and right arrows in turn, a second each, on display $1.
hold_keys() {
    local keys=""
    for _ in $(seq $(($2 / 2 + 1))); do keys+=" keydown Left sleep 1 keyup Left keydown Right sleep 1 keyup Right"; done
    # shellcheck disable=SC2086
    DISPLAY=$1 xdotool mousemove 320 240 $keys >/dev/null 2>&1 &
    echo $!
}

compare_at() {
    local size=$1 w=${1%x*} h=${1#*x} game_x other_x game_pid other_pid=0 movers=() length
    length=$((samples * seconds + 4))
    start_x "$size" game_x
    rm -rf "$work/data"
    DISPLAY=$game_x "$game" --data-dir "$work/data" --level 3 --size "$size" >"$work/log" 2>&1 &
    game_pid=$!
    if [ "$have_other" = 1 ]; then
        start_x 640x480 other_x
        DISPLAY=$other_x HOME="$work/home" "$other" --no-sound --no-fullscreen --level 3 --no-time-limit >/dev/null 2>&1 &
        other_pid=$!
    fi
    sleep "$settle"
    movers+=("$(sweep_pointer "$game_x" $((w / 2)) $((h * 580 / 1280)) $((w * 200 / 720)) "$length")")
    [ "$have_other" = 1 ] && movers+=("$(hold_keys "$other_x" "$length")")
    sleep 1
    : >"$work/samples"
    for _ in $(seq "$samples"); do
        if [ "$have_other" = 1 ]; then measure_together "$seconds" "$game_pid" "$other_pid" >>"$work/samples"
        else measure_together "$seconds" "$game_pid" >>"$work/samples"; fi
    done
    local ours theirs ratio rss threads other_rss=0
    ours=$(awk '{ print $1 }' "$work/samples" | median)
    rss=$(rss_mb "$game_pid"); threads=$(threads_of "$game_pid")
    echo "Fizzlepop $size aiming: $ours% of one core (samples: $(awk '{ printf "%s ", $1 }' "$work/samples")), RSS $rss MB, $threads threads"
    if [ "$have_other" = 1 ]; then
        theirs=$(awk '{ print $2 }' "$work/samples" | median)
        ratio=$(awk '$2 > 0 { print $1 / $2 }' "$work/samples" | median)
        other_rss=$(rss_mb "$other_pid")
        echo "  Frozen Bubble 2 beside it: $theirs% (samples: $(awk '{ printf "%s ", $2 }' "$work/samples")), RSS $other_rss MB, $(threads_of "$other_pid") threads"
        awk -v r="$ratio" -v a="$rss" -v b="$other_rss" 'BEGIN {
            printf "  ratio (median of per-sample ratios): CPU %.2f, RSS %.2f\n", r, (b > 0 ? a / b : 0) }'
    fi
    kill "${movers[@]}" "$game_pid" 2>/dev/null || true
    [ "$other_pid" != 0 ] && kill "$other_pid" 2>/dev/null || true
    # Not a bare wait: the X servers are children too, ended by clean_up.
    wait "${movers[@]}" "$game_pid" 2>/dev/null || true
    [ "$other_pid" != 0 ] && { wait "$other_pid" 2>/dev/null || true; }
    clean_up
    xservers=()
}

for size in 360x640 720x1280; do compare_at "$size"; done
grep -h "drawing with" "$work/log" | head -1 || true
