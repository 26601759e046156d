#!/usr/bin/env bash
# Processor time of a whole frame of the desktop program while aiming, with
# presenting, the event pump and the sound thread, beside the present-only
# floor (bench/floor/present_floor.cpp) in the same run. Each runs in its
# own virtual X server at the same window size; the pointer is held down on
# the board and swept sideways at 60 moves a second, as a player aims. Both
# run at 60 frames a second, so a share of one core over a second gives the
# time per frame. Rounds alternate; medians are printed with their spread.
# Given a second build folder, each round runs both builds in turn, each
# beside a floor of its own, and the ratio of the two games is printed too.
#
#   bench/frame_cpu.sh [BUILD_DIR] [ROUNDS] [SECONDS] [OTHER_BUILD_DIR]
#
# Needs Xvfb and xdotool (apt-get install xvfb xdotool). Not run by CI: it
# measures a shared machine, so read the ratios, not the absolute figures.
set -euo pipefail
cd "$(dirname "$0")/.."
builds=("${1:-build}")
rounds=${2:-5}
seconds=${3:-8}
[ -n "${4:-}" ] && builds+=("$4")
floor="${builds[0]}/bin/fizzlepop_present_floor"
settle=7  # seconds: the level opens and its opening scroll ends

for program in "$floor" "${builds[@]/%//bin/fizzlepop}"; do
    [ -x "$program" ] || { echo "no $program: build first (scripts/build)" >&2; exit 2; }
done
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "needs Xvfb and xdotool: apt-get install xvfb xdotool" >&2; exit 2; }
# shellcheck source=bench/x_session.sh
. bench/x_session.sh
work=$(mktemp -d)
trap 'clean_up; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# One round at size $1 of the game $2: prints "game% floor%".
round() {
    local size=$1 game=$2 w=${1%x*} h=${1#*x} game_x floor_x game_pid floor_pid sweeps=()
    start_x "$size" game_x
    start_x "$size" floor_x
    rm -rf "$work/data"
    DISPLAY=$game_x "$game" --data-dir "$work/data" --level 3 --size "$size" >"$work/log" 2>&1 &
    game_pid=$!
    # The repainted share of an aiming frame as BM_PlayAiming reported it
    # while a quad's whole box counted as damage; kept so that figures stay
    # comparable. Now that only what a picture shows counts it reports 0.042,
    # and at 720 x 1280 a floor of that share costs about a sixth less.
    DISPLAY=$floor_x "$floor" --size "$size" --share 0.064 >/dev/null 2>&1 &
    floor_pid=$!
    sleep "$settle"
    # Design point (360, 700) of 720 x 1280, swept 200 points either way.
    for display in "$game_x" "$floor_x"; do
        sweeps+=("$(sweep_pointer "$display" $((w / 2)) $((h * 580 / 1280)) $((w * 200 / 720)) $((seconds + 3)))")
    done
    sleep 1
    measure_together "$seconds" "$game_pid" "$floor_pid"
    kill "${sweeps[@]}" "$game_pid" "$floor_pid" 2>/dev/null || true
    wait "$game_pid" "$floor_pid" 2>/dev/null || true
    clean_up
    xservers=()
}

# Each build: the median game share, the floor's, and the median of the rounds' ratios.
for size in 360x640 720x1280; do
    for index in "${!builds[@]}"; do : >"$work/rounds$index"; done
    for _ in $(seq "$rounds"); do
        for index in "${!builds[@]}"; do round "$size" "${builds[$index]}/bin/fizzlepop" >>"$work/rounds$index"; done
    done
    for index in "${!builds[@]}"; do
        rounds_of="$work/rounds$index"
        [ "${#builds[@]}" -gt 1 ] && echo "${builds[$index]}:"
        awk -v size="$size" '{
            printf "  %s round: game %.2f%% floor %.2f%% ratio %.2f\n", size, $1, $2, ($2 > 0 ? $1 / $2 : 0) }' "$rounds_of"
        game_median=$(awk '{ print $1 }' "$rounds_of" | median)
        floor_median=$(awk '{ print $2 }' "$rounds_of" | median)
        ratio_median=$(awk '$2 > 0 { print $1 / $2 }' "$rounds_of" | median)
        awk -v s="$size" -v g="$game_median" -v f="$floor_median" -v r="$ratio_median" 'BEGIN {
            printf "%s aiming: game %.3f ms a frame (%.2f%% of a core), floor %.3f ms (%.2f%%), ratio %.2f (median of rounds)\n",
                s, g * 10 / 60, g, f * 10 / 60, f, r }'
    done
    if [ "${#builds[@]}" -gt 1 ]; then
        # Round by round, the second game's time over the first's.
        paste "$work/rounds0" "$work/rounds1" | awk '$1 > 0 { print $3 / $1 }' >"$work/pairs"
        awk -v s="$size" -v m="$(median <"$work/pairs")" -v lo="$(sort -g "$work/pairs" | head -1)" \
            -v hi="$(sort -g "$work/pairs" | tail -1)" -v b="${builds[1]}" -v a="${builds[0]}" 'BEGIN {
            printf "%s aiming: %s takes %.2f (%.2f-%.2f) of the time %s takes (median of rounds)\n", s, b, m, lo, hi, a }'
    fi
done
grep -h "drawing with" "$work/log" | head -1 || true
