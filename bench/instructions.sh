#!/usr/bin/env bash
# Instructions the project's own code executes per frame, counted by callgrind on a short run
# of the real program, run by scripts/bench.sh inside an Xvfb server of its own. The count does
# not depend on the machine's load. softpipe starts in seconds under valgrind; the window is
# shrunk at once to make frames cheap, which changes the GL's work but not the project's.
# Each light setting is counted from zeroed counters for a few seconds and dumped on its own.
# Writes to OUT:
#   instructions_run DRIVER WIDTH HEIGHT SECONDS
#   instructions SETTING FRAMES PER_FRAME SHADOW_PER_FRAME   (one line per setting)
# SETTING is both, light0 (light 0 alone) or light1 (light 1 alone); SHADOW_PER_FRAME is the
# part of PER_FRAME spent in src/shadow/edge_volume.cpp.
# Usage: bench/instructions.sh PROGRAM SOURCE_ROOT WORKDIR OUT
set -euo pipefail
program=$1
root=$2
work=$3
out=$4
profile=$work/callgrind.out

driver=softpipe
size=40
seconds=2

GALLIUM_DRIVER=$driver valgrind --tool=callgrind --callgrind-out-file="$profile" "$program" \
    >/dev/null 2>"$work/callgrind.log" &
running=$!
window=$(timeout 60 xdotool search --sync --name '^Umbrascope' | head -n 1)
xdotool windowsize "$window" "$size" "$size"
# The reshape reaches the program with its next events.
sleep 1

# count SETTING: the counters from zero for $seconds, then dumped to the next profile part
# ($profile.1, .2, ...); its setting is noted in the order of the parts.
parts=()
count() {
    callgrind_control --zero "$running" >>"$work/callgrind_control.log" 2>&1
    sleep "$seconds"
    callgrind_control --dump="$1" "$running" >>"$work/callgrind_control.log" 2>&1
    parts+=("$1")
}
# Settings reached from both lights on: '2' switches light 1 off, then '1' and '2' swap them.
count both
xdotool key --window "$window" 2 2>/dev/null
sleep 0.5
count light0
xdotool key --window "$window" 1 2 2>/dev/null
sleep 0.5
count light1

# Destroying the window ends the program through exit(), so callgrind writes its last part.
xdotool windowclose "$window"
wait "$running" 2>/dev/null || true

# calls_to FUNCTION PROFILE: calls made to FUNCTION, from the profile's call records.
calls_to() {
    awk -v want="$1" '
        /^c?fn=\(/ {
            match($0, /\([0-9]+\)/)
            id = substr($0, RSTART, RLENGTH)
            name = substr($0, RSTART + RLENGTH + 1)
            if (name != "") names[id] = name
            if ($0 ~ /^cfn=/) callee = id
        }
        /^calls=/ { count = $1; sub(/^calls=/, "", count); made[callee] += count }
        END {
            for (id in made) if (names[id] == want) total += made[id]
            print total + 0
        }' "$2"
}

echo "instructions_run $driver $size $size $seconds" >"$out"
for i in "${!parts[@]}"; do
    part=$profile.$((i + 1))
    if [ ! -s "$part" ]; then
        echo "instructions.sh: callgrind wrote no profile of ${parts[i]} ($part); see" \
            "$work/callgrind_control.log and $work/callgrind.log" >&2
        exit 1
    fi
    frames=$(calls_to 'renderShadowedLights()' "$part")

    # Self instructions of every function defined in src/ (what they call in GL, GLU, GLUT and
    # the C library is not theirs), leaving out those that run only at start-up, on a resize or
    # a key.
    callgrind_annotate --inclusive=no --threshold=100 --auto=no "$part" 2>/dev/null |
        awk -v program="[$program]" -v frames="$frames" -v setting="${parts[i]}" '
            # "  IR (PERCENT)  FILE:FUNCTION [OBJECT]", the file relative or absolute.
            substr($0, length($0) - length(program) + 1) == program &&
            match($0, /[ \/]src\/[a-z]+\/[a-z_]+\.cpp:/) {
                ir = $1; gsub(/,/, "", ir)
                fn = substr($0, RSTART + 1)
                sub(/ \[[^]]*\]$/, "", fn)
                if (fn ~ /:(main|initScene\(\)|buildEdgeList|Edge::|reshape|keyboard)/) next
                frame += ir
                if (fn ~ /^src\/shadow\/edge_volume\.cpp:/) shadow += ir
            }
            END {
                if (frames == 0)
                {
                    print "instructions.sh: no frame was profiled with " setting > "/dev/stderr"
                    exit 1
                }
                printf "instructions %s %d %.0f %.0f\n", setting, frames, frame / frames,
                    shadow / frames
            }' >>"$out"
done
