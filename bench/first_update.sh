#!/usr/bin/env bash
# Exec to the first window update of the desktop program, seen from outside
# by bench/first_update/first_update.cpp in a virtual X server: when its
# window is mapped and when its first picture reaches the screen. Each run
# is a start of a game that has been played before (its data folder kept
# from an unmeasured first start). With a second build directory the two
# builds are started in turn, round after round, and the medians of both and
# of their ratios are printed; extra arguments after -- go to the game.
#
#   bench/first_update.sh [BUILD_DIR] [ROUNDS] [OTHER_BUILD_DIR] [-- GAME_ARGS...]
#
# Needs Xvfb. Not run by CI: it measures a shared machine, so read the
# ratios, not the absolute figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-9}
other=${3:-}
shift $(($# < 3 ? $# : 3))
[ "${1:-}" = "--" ] && shift
game_args=("$@")
watch="$build/bin/fizzlepop_first_update"
builds=("$build")
[ -n "$other" ] && builds+=("$other")

[ -x "$watch" ] || { echo "no $watch: build first (scripts/build)" >&2; exit 2; }
for dir in "${builds[@]}"; do
    [ -x "$dir/bin/fizzlepop" ] || { echo "no $dir/bin/fizzlepop: build first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "needs Xvfb: apt-get install xvfb" >&2; exit 2; }
# shellcheck source=bench/x_session.sh
. bench/x_session.sh
work=$(mktemp -d)
trap 'clean_up; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Starts build number $1 once on display $2; prints "map_ms update_ms".
start_once() {
    local index=$1 display=$2 dir=${builds[$1]}
    DISPLAY=$display "$watch" --timeout 20 -- "$dir/bin/fizzlepop" --data-dir "$work/data$index" \
        ${game_args[@]+"${game_args[@]}"} 2>>"$work/log$index"
}

start_x 720x1280 display
for index in "${!builds[@]}"; do start_once "$index" "$display" >/dev/null || true; done
for _ in $(seq "$rounds"); do
    for index in "${!builds[@]}"; do start_once "$index" "$display" >>"$work/times$index" || echo "  a start failed: see below" >&2; done
done

summary() {  # column $1 of the times of build $2
    awk -v c="$1" '{ print $c }' "$work/times$2" | median
}
spread() {
    awk -v c="$1" 'NR == 1 || $c < lo { lo = $c } NR == 1 || $c > hi { hi = $c } END { printf "%.0f-%.0f", lo, hi }' "$work/times$2"
}
for index in "${!builds[@]}"; do
    printf '%s: window mapped %.0f ms (%s), first update %.0f ms (%s), median of %d starts\n' \
        "${builds[$index]}" "$(summary 1 "$index")" "$(spread 1 "$index")" "$(summary 2 "$index")" \
        "$(spread 2 "$index")" "$(wc -l <"$work/times$index")"
done
if [ -n "$other" ]; then
    ratio=$(paste -d' ' "$work/times0" "$work/times1" | awk '$4 > 0 { print $2 / $4 }' | median)
    printf 'first update, %s / %s: %.2f (median of the rounds'"'"' ratios)\n' "$build" "$other" "$ratio"
fi
for index in "${!builds[@]}"; do grep -h "drawing with" "$work/log$index" | head -1 || true; done
