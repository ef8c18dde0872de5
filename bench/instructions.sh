#!/usr/bin/env bash
# Instructions the project's own code executes per frame, counted by callgrind on a short run
# of the real program, run by scripts/bench.sh inside an Xvfb server of its own. The count does
# not depend on the machine's load. softpipe starts in seconds under valgrind; the window is
# shrunk at once to make frames cheap, which changes the GL's work but not the project's.
# Writes to OUT:  instructions FRAMES PER_FRAME VOLUME_CALLS SHADOW_PER_LIGHT_FRAME
# Usage: bench/instructions.sh PROGRAM SOURCE_ROOT WORKDIR OUT
set -euo pipefail
program=$1
root=$2
work=$3
out=$4
profile=$work/callgrind.out

GALLIUM_DRIVER=softpipe valgrind --tool=callgrind --callgrind-out-file="$profile" "$program" \
    >/dev/null 2>"$work/callgrind.log" &
running=$!
window=$(timeout 60 xdotool search --sync --name '^Umbrascope' | head -n 1)
xdotool windowsize "$window" 40 40
sleep 6
# Destroying the window ends the program through exit(), so callgrind writes its profile.
xdotool windowclose "$window"
wait "$running" 2>/dev/null || true

# Calls made to a function, from the profile's call records.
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
        }' "$profile"
}
frames=$(calls_to 'renderShadowedLights()')
volumes=$(calls_to 'drawShadowVolume(int)')

# Self instructions of every function defined in src/ (what they call in GL, GLU, GLUT and the
# C library is not theirs), leaving out those that run only at start-up, on a resize or a key.
callgrind_annotate --inclusive=no --threshold=100 --auto=no "$profile" 2>/dev/null |
    awk -v program="[$program]" -v frames="$frames" -v volumes="$volumes" -v out="$out" '
        # "  IR (PERCENT)  FILE:FUNCTION [OBJECT]", the file relative or absolute.
        substr($0, length($0) - length(program) + 1) == program &&
        match($0, /[ \/]src\/[a-z]+\/[a-z_]+\.cpp:/) {
            ir = $1; gsub(/,/, "", ir)
            fn = substr($0, RSTART + 1)
            sub(/ \[[^]]*\]$/, "", fn)
            if (fn ~ /:(main|initScene\(\)|buildEdgeList|Edge::|reshape|keyboard)/) next
            frame += ir
            if (fn ~ /^src\/shadow\/shadow\.cpp:/) shadow += ir
        }
        END {
            if (frames == 0 || volumes == 0)
            {
                print "no frame was profiled" > "/dev/stderr"
                exit 1
            }
            printf "instructions %d %.0f %d %.0f\n", frames, frame / frames, volumes,
                shadow / (volumes / 2) > out
        }'
