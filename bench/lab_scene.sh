#!/usr/bin/env bash
# The lab's frame with a scene of 64 objects of about 10^4 triangles each (generated spheres of
# 12 * 29^2 = 10,092 triangles, an 8 x 8 grid over the floor) against one sphere of as many
# triangles (12 * 232^2 = 645,888), and the same scene while its object 0 moves every frame:
# at 600x600, auto, both lights, LP_NUM_THREADS=3. Run by scripts/bench.sh inside an Xvfb server
# of its own (DISPLAY set, vblank_mode=0). Writes lab_frames's CSV (see lab_frames.cpp) to OUT,
# its header once: the mesh column names the single sphere's file or the scene file.
# Usage: bench/lab_scene.sh LAB_FRAMES SPHERE_OFF OUT
set -euo pipefail
bin=$1
sphere_off=$2
out=$3
work=$(dirname "$out")/scene
rm -rf "$work"
mkdir -p "$work"

small=$("$sphere_off" 29 "$work/sphere-small.off")
big=$("$sphere_off" 232 "$work/sphere-64x.off")
echo "lab_scene.sh: 64 objects of $small triangles against one of $big" >&2
# The grid's spheres 0.22 across, 0.25 apart, held up at y = 1 as a fitted mesh is: the same
# 2 x 2 footprint as the single sphere, under the lab's default lights and camera.
{
    echo '{"objects": ['
    for i in $(seq 0 63); do
        x=$(awk -v i="$i" 'BEGIN { printf "%.3f", -0.875 + 0.25 * (i % 8) }')
        z=$(awk -v i="$i" 'BEGIN { printf "%.3f", -0.875 + 0.25 * int(i / 8) }')
        sep=,
        [ "$i" -eq 63 ] && sep=
        echo "  {\"mesh\": \"sphere-small.off\", \"position\": [$x, 1, $z], \"size\": 0.22}$sep"
    done
    echo ']}'
} >"$work/grid.json"

export LP_NUM_THREADS=3
rounds=5
period=0.25
timed=0.3
: >"$out"
run() {
    "$bin" "$@" --sizes 600 --rounds "$rounds" --period "$period" --timed "$timed" \
        2>"$out.log" >"$out.part"
    if [ -s "$out" ]; then tail -n +2 "$out.part"; else cat "$out.part"; fi | tee -a "$out" |
        sed 's/^/  /' >&2
}
run --mesh "$work/sphere-64x.off" --settings auto
run --scene "$work/grid.json" --settings auto,auto-moving
