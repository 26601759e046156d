#!/usr/bin/env bash
# Processor use while aiming, Fizzlepop beside another bubble shooter
# (Frozen Bubble 2, 640x480) under the same virtual X server, as a share of
# one core. Each game runs alone in turn; the figure is taken over a window
# of steady aiming after the opening has settled.
#
#   bench/cpu_compare.sh [BUILD_DIR] [SECONDS]
#
# Needs Xvfb and xdotool; the other game comes from Debian's package:
#   apt-get install xvfb xdotool frozen-bubble
# Not run by CI: it takes about a minute and measures a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
game="$build/bin/fizzlepop"
other=/usr/games/frozen-bubble
settle=8  # seconds before measuring: the opening scroll and the first frames

[ -x "$game" ] || { echo "no $game: build first (scripts/build)" >&2; exit 2; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null ||
    { echo "needs Xvfb and xdotool: apt-get install xvfb xdotool" >&2; exit 2; }
have_other=1
[ -x "$other" ] || { have_other=0; echo "frozen-bubble is not installed (apt-get install frozen-bubble); measuring Fizzlepop alone" >&2; }

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1400x1400x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
# Processor seconds (user + system) a process has used so far.
cpu_seconds() { awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"; }

# Percent of one core that process $1 uses over $seconds.
measure() {
    local pid=$1 before after
    before=$(cpu_seconds "$pid")
    sleep "$seconds"
    after=$(cpu_seconds "$pid")
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * (a - b) / s }'
}

# The touch goes down on the board and sweeps left and right every frame.
aim_script() {
    local frames=$(((settle + seconds + 5) * 60))
    local down=$(((settle - 2) * 60))  # once the level can be aimed at
    echo "$down down 360 700"
    awk -v n="$frames" -v d="$down" 'BEGIN { for (f = d + 1; f < n; f++) printf "%d move %.1f 700\n", f, 360 + 250 * sin(f * 0.03) }'
}
aim_script >"$work/aim.txt"

fizzlepop_cpu() {
    local size=$1 pid percent
    "$game" --data-dir "$work/data-$size" --level 3 --size "$size" --input "$work/aim.txt" >"$work/log-$size" 2>&1 &
    pid=$!
    sleep "$settle"
    percent=$(measure "$pid")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$percent"
}

other_cpu() {
    local pid percent
    HOME="$work/home" "$other" --no-sound --solo >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    # Aiming: the left and right keys held in turn.
    (while kill -0 "$pid" 2>/dev/null; do
        xdotool keydown Left; sleep 1; xdotool keyup Left
        xdotool keydown Right; sleep 1; xdotool keyup Right
    done) >/dev/null 2>&1 &
    local keys=$!
    percent=$(measure "$pid")
    kill "$keys" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$percent"
}

mkdir -p "$work/home"
small=$(fizzlepop_cpu 360x640)
large=$(fizzlepop_cpu 720x1280)
renderer=$(grep -h "drawing with" "$work/log-720x1280" | head -1 || true)
echo "Fizzlepop ${renderer:+($renderer)}"
echo "  aiming at 360x640:  $small% of one core"
echo "  aiming at 720x1280: $large% of one core"
if [ "$have_other" = 1 ]; then
    theirs=$(other_cpu)
    echo "Frozen Bubble 2, 640x480, aiming: $theirs% of one core"
    awk -v s="$small" -v l="$large" -v t="$theirs" 'BEGIN {
        if (t > 0) printf "ratio to it: %.2f at 360x640, %.2f at 720x1280\n", s / t, l / t }'
fi
