# Shared by bench/frame_cpu.sh and bench/cpu_compare.sh (sourced, not run):
# virtual X servers, a pointer swept over a window, processor use of a process.

# Starts an X server with one screen of $1 (WxH) and puts its display
# (":N") in the variable named $2; its process id is added to $xservers for
# clean_up. Called as it is, not in $(...): a subshell's $xservers is lost,
# and its server would outlive the bench.
xservers=()
start_x() {
    local geometry=$1 file
    file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${geometry}x24" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
    xservers+=($!)
    for _ in $(seq 100); do [ -s "$file" ] && break; sleep 0.05; done
    printf -v "$2" ':%s' "$(cat "$file")"
    rm -f "$file"
}

clean_up() {
    local pid
    for pid in "${xservers[@]}"; do kill "$pid" 2>/dev/null || true; done
}

ticks=$(getconf CLK_TCK)
# Processor seconds (user + system, all threads) a process has used so far:
# to the nanosecond from the scheduler's count where the kernel keeps it
# (the clock ticks of /proc/PID/stat make a tenth of a percent the finest
# step of a ten-second sample), else in ticks. Threads that end while
# sampled drop out of the scheduler's count: sample a program settled.
cpu_seconds() {
    if [ -r "/proc/$1/schedstat" ]; then
        cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.9f\n", ns / 1e9 }'
    else
        awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"
    fi
}
# Resident memory in MB and thread count of a process.
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
threads_of() { awk '/^Threads/ { print $2 }' "/proc/$1/status"; }

# Presses the button at ($2, $3) on display $1 and sweeps the pointer
# sideways by up to $4 pixels, 60 moves a second for $5 seconds, in one
# xdotool process (a process per move would cost more than what is measured).
sweep_pointer() {
    local display=$1 x=$2 y=$3 reach=$4 seconds=$5
    local moves
    moves=$(awk -v x="$x" -v y="$y" -v r="$reach" -v n=$((seconds * 60)) 'BEGIN {
        for (f = 0; f < n; f++) printf " mousemove %d %d sleep 0.0166", x + r * sin(f * 0.03), y }')
    # shellcheck disable=SC2086
    DISPLAY=$display xdotool mousemove "$x" "$y" mousedown 1 $moves mouseup 1 >/dev/null 2>&1 &
    echo $!
}

# Percent of one core each of the given processes uses over $1 seconds,
# measured over the same interval; printed space-separated.
measure_together() {
    local seconds=$1 pid before=() after=() i=0
    shift
    for pid in "$@"; do before+=("$(cpu_seconds "$pid")"); done
    sleep "$seconds"
    for pid in "$@"; do after+=("$(cpu_seconds "$pid")"); done
    for pid in "$@"; do
        awk -v a="${after[$i]}" -v b="${before[$i]}" -v s="$seconds" 'BEGIN { printf "%.2f ", 100 * (a - b) / s }'
        i=$((i + 1))
    done
    echo
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
