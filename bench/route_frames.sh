#!/usr/bin/env bash
# Every frame of the way into a level in the desktop program, in a virtual X
# server at the game's pace, presenting included: a scripted route title ->
# seasons -> levels -> shop -> Play (each screen shown a second or two) with
# --frame-times. Each round is a first start (a new data folder); prints
# each round's longest frame (its number) and its frames over 8 ms, then the
# medians of the rounds. The first frame (the start) is left out, as
# bench/first_update.sh measures it. With a second build directory the two
# builds run in turn, round after round, and each gets its medians.
#
#   bench/route_frames.sh [BUILD_DIR] [ROUNDS] [WxH] [OTHER_BUILD_DIR]
#
# Needs Xvfb. Not run by CI: it measures a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
size=${3:-720x1280}
builds=("$build")
[ -n "${4:-}" ] && builds+=("$4")
for dir in "${builds[@]}"; do
    [ -x "$dir/bin/fizzlepop" ] || { echo "no $dir/bin/fizzlepop: build first (scripts/build)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "needs Xvfb: apt-get install xvfb" >&2; exit 2; }
# shellcheck source=bench/x_session.sh
. bench/x_session.sh
work=$(mktemp -d)
trap 'clean_up; rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# Design points of 720 x 1280: the start button, the first season, level 1,
# the shop's Play button.
cat >"$work/route.txt" <<'EOF'
frames 420
60 down 360 690
62 up 360 690
120 down 360 690
122 up 360 690
180 down 140 940
182 up 140 940
300 down 360 240
302 up 360 240
EOF

start_x "$size" display
for index in "${!builds[@]}"; do : >"$work/rounds$index"; done
for round in $(seq "$rounds"); do
    for index in "${!builds[@]}"; do
        rm -rf "$work/data"
        DISPLAY=$display "${builds[$index]}/bin/fizzlepop" --data-dir "$work/data" --size "$size" \
            --input "$work/route.txt" --frame-times "$work/times" >"$work/log" 2>&1
        awk -v r="$round" 'NR > 1 { if ($2 > worst) { worst = $2; at = $1 } if ($2 > 8) over++ }
            END { printf "%s %.2f %d %d\n", r, worst, at, over }' "$work/times" >>"$work/rounds$index"
    done
done
for index in "${!builds[@]}"; do
    rounds_of="$work/rounds$index"
    echo "${builds[$index]}:"
    awk '{ printf "  round %d: longest frame %.2f ms (frame %d), %d over 8 ms\n", $1, $2, $3, $4 }' "$rounds_of"
    printf '%s route: longest frame %.2f ms (median of %d rounds, %s), frames over 8 ms %s (%s in all)\n' "$size" \
        "$(awk '{ print $2 }' "$rounds_of" | median)" "$rounds" \
        "$(awk 'NR == 1 || $2 < lo { lo = $2 } NR == 1 || $2 > hi { hi = $2 } END { printf "%.2f-%.2f", lo, hi }' "$rounds_of")" \
        "$(awk '{ print $4 }' "$rounds_of" | median)" "$(awk '{ n += $4 } END { print n + 0 }' "$rounds_of")"
done
