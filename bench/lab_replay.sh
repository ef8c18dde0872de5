#!/usr/bin/env bash
# The real lab's frame rate beside the pure GL cost of the same frames, and its memory, run by
# scripts/bench.sh inside an Xvfb server of its own (DISPLAY set, vblank_mode=0). For each mesh
# and counting method, a traced run draws continuously (key f) and is cut to its steady frames;
# then the untraced lab draws continuously, its title's frame rate read while the replay of the
# same setting takes turns with it, the program stopped. Writes to OUT:
#   labreplay_run SKIP TRACED MOST
#   labreplay MESH POLYGONS METHOD PERIODS PROGRAM_FPS TITLE_MIN TITLE_MAX REPLAY_FPS
#             REPLAY_FRAMES ROUNDS RATIO_MEDIAN RATIO_MIN RATIO_MAX
#   labmemory MESH POLYGONS RSS_KB PEAK_KB
# one replay line per mesh and method, one memory line per mesh and for the cube, each read
# from /proc while the lab draws continuously. PERIODS is the title periods per round; SKIP,
# TRACED and MOST the frames of each trace left out, wanted after them and replayed at most.
# Usage: bench/lab_replay.sh LAB WORKDIR OUT MESH_FILE...
set -euo pipefail
lab=$1
work=$2
out=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)

# The order the method key m cycles through from depth-pass.
methods="zpass zfail auto"
rounds=4
periods=1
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
    tail -n +"$2" "$1" | awk -v method="$3" '
        match($0, / - [a-z]+ - [0-9]+ fps"$/) {
            part = substr($0, RSTART + 3)
            split(part, words, " ")
            if (words[1] == method) print $1, words[3] + 0
        }'
}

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
    awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } END { print rss, hwm }' "/proc/$1/status"
}

# The polygons of the mesh the lab's start-up line in file $1 names: "lab: NAME, N polygons, ...".
polygons_in() {
    for _ in $(seq 100); do
        grep -q '^lab: ' "$1" && break
        sleep 0.1
    done
    sed -n 's/^lab: .*, \([0-9]*\) polygons, .*/\1/p' "$1" | head -n 1
}

echo "labreplay_run $skip $traced_frames $most" >"$out"

# -- The cube's memory, what a mesh's is measured against --
# The cube is what the lab shows with no mesh named; some option must be given.
"$lab" --method auto >"$work/lab-cube.log" 2>&1 &
running=$!
window=$(find_window)
spy_titles "$window" "$work/lab-cube.titles"
key "$window" f
wait_rates "$work/lab-cube.titles" 2 auto 1
echo "labmemory cube $(polygons_in "$work/lab-cube.log") $(memory_of "$running")" >>"$out"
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
        apitrace trace --api gl -o "$trace" "$lab" --mesh "$mesh" --method "$method" \
            >/dev/null 2>"$work/lab-trace-$name-$method.log" &
        tracer=$!
        window=$(find_window)
        traced_program=$(pgrep -P "$tracer")
        titles=$work/lab-trace-$name-$method.titles
        spy_titles "$window" "$titles"
        key "$window" f
        # Enough title periods for the frames wanted: their rates times their lengths.
        for _ in $(seq 600); do
            counted=$(rates "$titles" 1 "$method" | awk '
                NR > 1 { frames += $2 * ($1 - last) } { last = $1 } END { printf "%d", frames }')
            [ "$counted" -ge $((skip + traced_frames)) ] && break
            sleep 0.2
        done
        # q ends the lab through exit(), where the tracer writes out all it holds; a SIGTERM
        # arriving inside a GL call can leave the file's end unwritten. SIGTERM only if q is
        # not obeyed in time.
        kill "$spy" 2>/dev/null || true
        key "$window" q
        for _ in $(seq 300); do
            kill -0 "$traced_program" 2>/dev/null || break
            sleep 0.1
        done
        kill -TERM "$traced_program" 2>/dev/null || true
        wait "$tracer" 2>/dev/null || true

        apitrace dump --color=never "$trace" >"$work/lab-$name-$method.dump"
        sets=$(awk -v skip="$skip" -v most="$most" -f "$here/lab_frame_calls.awk" \
            "$work/lab-$name-$method.dump")
        for part in warm full; do
            callset=$(sed -n "s/^$part=//p" <<<"$sets")
            apitrace trim --calls="$callset" -o "$work/lab-$name-$method-$part.trace" "$trace" \
                >>"$work/lab-trim.log" 2>&1
        done
        # The frames each replay must draw: warm, then full.
        awk -F= '$1 == "frames" { n = $2 } $1 == "warmframes" { w = $2 }
            END { print w, w - 1 + n }' <<<"$sets" >"$work/lab-$name-$method.frames"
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
        [ "$method" = zpass ] || key "$window" m
        rounds_file=$work/lab-$name-$method.rounds
        : >"$rounds_file"
        for _ in $(seq "$rounds"); do
            # The update after the last key press or stop holds time from before it: thrown
            # away, then the periods measured.
            seen=$(wc -l <"$titles")
            wait_rates "$titles" $((1 + periods)) "$method" $((seen + 1))
            # Frames: each period's rate times its length, as the title rounds it.
            read -r frames time round_rates < <(rates "$titles" $((seen + 1)) "$method" |
                head -n $((1 + periods)) | awk '
                NR == 1 { last = $1; next }
                { frames += $2 * ($1 - last); time += $1 - last; last = $1; rates = rates " " $2 }
                END { printf "%.6f %.6f%s\n", frames, time, rates }')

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
            echo "$frames $time $((full_frames - warm_frames)) $full_time $warm_time" \
                "$round_rates" >>"$rounds_file"
        done
        line=$(awk -v mesh="$name" -v polygons="$polygons" -v method="$method" \
            -v periods="$periods" '
            {
                pf += $1; pt += $2; rf += $3; rt += $4 - $5
                ratio[NR] = ($1 / $2) / ($3 / ($4 - $5))
                for (i = 6; i <= NF; i++)
                {
                    if (lo == "" || $i + 0 < lo) lo = $i + 0
                    if ($i + 0 > hi) hi = $i + 0
                }
            }
            END {
                for (a = 2; a <= NR; a++)
                    for (b = a; b > 1 && ratio[b - 1] > ratio[b]; b--)
                    {
                        t = ratio[b]; ratio[b] = ratio[b - 1]; ratio[b - 1] = t
                    }
                median = NR % 2 ? ratio[(NR + 1) / 2] : (ratio[NR / 2] + ratio[NR / 2 + 1]) / 2
                printf "labreplay %s %d %s %d %.2f %d %d %.2f %d %d %.3f %.3f %.3f\n", mesh,
                    polygons, method, periods, pf / pt, lo, hi, rf / rt, rf, NR, median,
                    ratio[1], ratio[NR]
            }' "$rounds_file")
        echo "$line" >>"$out"
        echo "  $line" >&2
    done
    echo "labmemory $name $polygons $(memory_of "$running")" >>"$out"
    kill "$spy" "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    trap - EXIT
    rm -f "$work"/lab-"$name"-*.trace
done
