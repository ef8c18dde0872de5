#!/usr/bin/env bash
# The lab's frame rates and GPU pass times per counting method, mesh and window size, run by
# scripts/bench.sh inside an Xvfb server of its own (DISPLAY set, vblank_mode=0): lab_frames
# once per mesh, every mesh at one size and PIXEL_MESH at every size. Writes lab_frames's CSV
# (see lab_frames.cpp) to OUT, its header once. MESH "cube" is the lab's own cube.
# Usage: bench/lab_frames.sh LAB_FRAMES OUT PIXEL_MESH MESH...
set -euo pipefail
bin=$1
out=$2
pixel_mesh=$3
shift 3

size=600
pixel_sizes=300,600,1200,2400
# Every method two-pass and two-sided from GL buffers, and auto as the lab drew before them.
settings=zpass,zfail,auto,zpass-two-sided,zfail-two-sided,auto-two-sided,auto-client
# Rounds of the settings in turn, seconds of frames of each per round, then seconds of frames
# with their passes timed.
rounds=5
period=0.25
timed=0.3

: >"$out"
for mesh in "$@"; do
    sizes=$size
    [ "$mesh" = "$pixel_mesh" ] && sizes=$pixel_sizes
    source=(--mesh "$mesh")
    [ "$mesh" = cube ] && source=()
    "$bin" "${source[@]}" --sizes "$sizes" --settings "$settings" --rounds "$rounds" \
        --period "$period" --timed "$timed" 2>"$out.log" >"$out.part"
    # The header from the first mesh's run only.
    if [ -s "$out" ]; then tail -n +2 "$out.part"; else cat "$out.part"; fi | tee -a "$out" |
        sed 's/^/  /' >&2
done
