#!/usr/bin/env bash
# Plain and clamped volumes side by side, run by scripts/bench.sh inside an Xvfb server of its
# own (DISPLAY set, vblank_mode=0): lab_frames once per mesh and raster thread count, at two
# window sizes, every method clamped and infinite, and the frame with every cut off. llvmpipe
# reads LP_NUM_THREADS when its context is made, so each count is a process of its own. Writes
# lab_frames's CSV (see lab_frames.cpp) to OUT, its header once. MESH "cube" is the lab's own.
# Usage: bench/lab_reach.sh LAB_FRAMES OUT MESH...
set -euo pipefail
bin=$1
out=$2
shift 2

sizes=600,1200
threads="3 $(nproc)"
# Each method and its two-sided form, clamped (the lab's default) and to infinity, both with
# the geometry cuts and the scissor; then auto as the lab drew before any of the three.
settings=
for method in zpass zfail auto zpass-two-sided zfail-two-sided auto-two-sided; do
    settings+=$method,$method-infinite,
done
settings+=auto-no-cuts-no-scissor-infinite
# Fewer and shorter rounds than bench/lab_frames.sh's: 4 meshes x 2 sizes x 2 thread counts x
# 13 settings must fit in a few minutes.
rounds=2
period=0.2
timed=0.2

: >"$out"
for mesh in "$@"; do
    source=(--mesh "$mesh")
    [ "$mesh" = cube ] && source=()
    for count in $threads; do
        LP_NUM_THREADS=$count "$bin" "${source[@]}" --sizes "$sizes" --settings "$settings" \
            --rounds "$rounds" --period "$period" --timed "$timed" 2>"$out.log" >"$out.part"
        # The header from the first run only.
        if [ -s "$out" ]; then tail -n +2 "$out.part"; else cat "$out.part"; fi | tee -a "$out" |
            sed 's/^/  /' >&2
    done
done
rm -f "$out.part"
