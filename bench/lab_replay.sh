#!/usr/bin/env bash
# The real lab's frame rate beside the pure GL cost of the same frames, and its memory, run by
# scripts/bench.sh inside an Xvfb server of its own (DISPLAY set, vblank_mode=0). For each mesh
# and counting method, a traced run draws continuously (key f) and is cut to its steady frames;
# then the untraced lab draws continuously, its title's frame rate read while the replay of the
# same setting takes turns with it, the program stopped. Writes two CSV files into WORKDIR
# (bench/report.py reads them): labreplay.csv, one row per mesh, method and round,
#   mesh,polygons,method,round,title_fps,title_from,title_to,replay_frames,replay_seconds,
#   warm_seconds
# the title's whole frames per second over the period between its updates stamped title_from
# and title_to (seconds since the epoch), the replay's steady frames in replay_seconds minus
# warm_seconds; and labmemory.csv, one row per mesh and for the cube, read from /proc while the
# lab draws continuously:
#   mesh,polygons,rss_kb,peak_kb
# Usage: bench/lab_replay.sh LAB WORKDIR MESH_FILE...
set -euo pipefail
lab=$1
work=$2
shift 2
out=$work/labreplay.csv
memory=$work/labmemory.csv
here=$(cd "$(dirname "$0")" && pwd)

# The order the method key m cycles through from depth-pass; then auto again with the eye
# orbiting (--turntable 1 traced, key z untraced), named auto-orbit in the rows.
methods="zpass zfail auto auto-orbit"
rounds=4
# Frames of each traced run left out at its start, the fewest steady frames to trace after
# them, and the most a replay draws.
skip=2
traced_frames=4
most=100

key() { xdotool key --window "$1" "$2" 2>/dev/null; }

# Visible: a key sent before the window is mapped is lost.
find_window() {
    if ! timeout 120 xdotool search --sync --onlyvisible --name '^Umbrascope lab' | head -n 1; then
        echo "lab_replay.sh: no lab window after two minutes" >&2
        return 1
    fi
}

# Every title update of window $1, stamped as it arrives, into file $2; xprop's PID in spy.
# Not in a command substitution: that would wait for the stamping loop, which never ends.
spy_titles() {
    : >"$2"
    xprop -spy -id "$1" WM_NAME > >(while IFS= read -r line; do
        echo "$EPOCHREALTIME $line"
    done >"$2") &
    spy=$!
}

# The frame rate lines of a title file from line $2 on, the method $3's only:
# "STAMP FPS" per update, FPS the title's whole number.
rates() {
    local stamp title pattern=' - ([a-z]+) - ([0-9]+) fps"$'
    tail -n +"$2" "$1" | while read -r stamp title; do
        if [[ $title =~ $pattern ]] && [ "${BASH_REMATCH[1]}" = "$3" ]; then
            echo "$stamp ${BASH_REMATCH[2]}"
        fi
    done
}

# Microseconds of a stamp of $EPOCHREALTIME, which has six decimals.
micros() { echo $((10#${1/./})); }

# Waits until the title file $1 has $2 frame rate updates of method $3 past line $4.
wait_rates() {
    for _ in $(seq 1200); do
        [ "$(rates "$1" "$4" "$3" | wc -l)" -ge "$2" ] && return 0
        sleep 0.1
    done
    echo "lab_replay.sh: no frame rate in the title for $3 after two minutes" >&2
    return 1
}

# Memory of a running program: resident now and at its peak, in kB.
memory_of() {
    local rss hwm
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$1/status")
    hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$1/status")
    echo "$rss,$hwm"
}

# The polygons of the mesh the lab's start-up line in file $1 names: "lab: NAME, N polygons, ...".
polygons_in() {
    for _ in $(seq 100); do
        grep -q '^lab: ' "$1" && break
        sleep 0.1
    done
    sed -n 's/^lab: .*, \([0-9]*\) polygons, .*/\1/p' "$1" | head -n 1
}

columns=mesh,polygons,method,round,title_fps,title_from,title_to
echo "$columns,replay_frames,replay_seconds,warm_seconds" >"$out"
echo "mesh,polygons,rss_kb,peak_kb" >"$memory"

# -- The cube's memory, what a mesh's is measured against --
# The cube is what the lab shows with no mesh named; some option must be given.
"$lab" --method auto >"$work/lab-cube.log" 2>&1 &
running=$!
window=$(find_window)
spy_titles "$window" "$work/lab-cube.titles"
key "$window" f
wait_rates "$work/lab-cube.titles" 2 auto 1
echo "cube,$(polygons_in "$work/lab-cube.log"),$(memory_of "$running")" >>"$memory"
kill "$spy" "$running" 2>/dev/null || true
wait "$running" 2>/dev/null || true

# glretrace's own report: "Rendered N frames in T secs, average of F fps".
replay() {
    glretrace --benchmark "$1" 2>/dev/null |
        sed -n 's/^Rendered \([0-9]*\) frames in \([0-9.e+-]*\) secs.*/\1 \2/p'
}

for mesh in "$@"; do
    name=$(basename "$mesh")

    # -- Traces: one traced run per method, drawing continuously --
    for method in $methods; do
        trace=$work/lab-$name-$method.trace
        turning=()
        [ "$method" = auto-orbit ] && turning=(--turntable 1)
        apitrace trace --api gl -o "$trace" "$lab" --mesh "$mesh" --method "${method%-orbit}" \
            "${turning[@]}" >/dev/null 2>"$work/lab-trace-$name-$method.log" &
        tracer=$!
        window=$(find_window)
        traced_program=$(pgrep -P "$tracer")
        titles=$work/lab-trace-$name-$method.titles
        spy_titles "$window" "$titles"
        key "$window" f
        # Enough title periods for the frames wanted: their rates times their lengths.
        for _ in $(seq 600); do
            # Each period's rate times its length, in frames times 10^6.
            counted=0
            last=
            while read -r stamp rate; do
                [ -z "$last" ] || counted=$((counted + rate * ($(micros "$stamp") - last)))
                last=$(micros "$stamp")
            done < <(rates "$titles" 1 "${method%-orbit}")
            [ "$counted" -ge $(((skip + traced_frames) * 1000000)) ] && break
            sleep 0.2
        done
        # q ends the lab through exit(), where the tracer writes out all it holds; a SIGTERM
        # arriving inside a GL call can leave the file's end unwritten. SIGTERM only if q is
        # not obeyed in time.
        kill "$spy" 2>/dev/null || true
        # The window may be gone before xdotool lets the key go, which it reports as a failure.
        key "$window" q || true
        for _ in $(seq 300); do
            kill -0 "$traced_program" 2>/dev/null || break
            sleep 0.1
        done
        kill -TERM "$traced_program" 2>/dev/null || true
        wait "$tracer" 2>/dev/null || true

        apitrace dump --color=never "$trace" >"$work/lab-$name-$method.dump"
        sets=$(python3 "$here/trace_frames.py" lab --skip "$skip" --most "$most" \
            "$work/lab-$name-$method.dump")
        for part in warm full; do
            callset=$(sed -n "s/^$part=//p" <<<"$sets")
            apitrace trim --calls="$callset" -o "$work/lab-$name-$method-$part.trace" "$trace" \
                >>"$work/lab-trim.log" 2>&1
        done
        # The frames each replay must draw: warm, then full.
        warm_frames=$(sed -n 's/^warmframes=//p' <<<"$sets")
        steady_frames=$(sed -n 's/^frames=//p' <<<"$sets")
        echo "$warm_frames $((warm_frames - 1 + steady_frames))" >"$work/lab-$name-$method.frames"
        rm -f "$trace" "$work/lab-$name-$method.dump"
    done

    # -- The lab, untraced, its title watched; stopped while each replay runs --
    "$lab" --mesh "$mesh" --method zpass >"$work/lab-$name.log" 2>&1 &
    running=$!
    window=$(find_window)
    polygons=$(polygons_in "$work/lab-$name.log")
    titles=$work/lab-$name.titles
    spy_titles "$window" "$titles"
    trap 'kill "$spy" "$running" 2>/dev/null; kill -CONT "$running" 2>/dev/null || true' EXIT
    key "$window" f
    for method in $methods; do
        case $method in
        zpass) ;;
        auto-orbit) key "$window" z ;;
        *) key "$window" m ;;
        esac
        for round in $(seq "$rounds"); do
            # The update after the last key press or stop holds time from before it: only the
            # start of the period measured.
            seen=$(wc -l <"$titles")
            wait_rates "$titles" 2 "${method%-orbit}" $((seen + 1))
            { read -r from _ && read -r to fps; } < <(rates "$titles" $((seen + 1)) \
                "${method%-orbit}")

            kill -STOP "$running"
            read -r warm_frames warm_time < <(replay "$work/lab-$name-$method-warm.trace")
            read -r full_frames full_time < <(replay "$work/lab-$name-$method-full.trace")
            kill -CONT "$running"
            if [ "$warm_frames $full_frames" != "$(cat "$work/lab-$name-$method.frames")" ]; then
                echo "lab_replay.sh: the replays of $name $method drew $warm_frames and" \
                    "$full_frames frames, not the $(cat "$work/lab-$name-$method.frames") they" \
                    "were cut to" >&2
                exit 1
            fi
            # The steady frames after the first: full minus warm.
            row="$name,$polygons,$method,$round,$fps,$from,$to,$((full_frames - warm_frames))"
            echo "$row,$full_time,$warm_time" | tee -a "$out" | sed "s/^/  /" >&2
        done
    done
    echo "$name,$polygons,$(memory_of "$running")" >>"$memory"
    kill "$spy" "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    trap - EXIT
    rm -f "$work"/lab-"$name"-*.trace
done
