#!/usr/bin/env bash
# Every counting method and form side by side: lab_frames at 600x600 on each mesh, both lights,
# two-pass, with the eye outside every volume (the lab's default camera) and inside light 0's
# (the README's worked example's camera): depth-pass, depth-fail, auto and depth-pass from the
# light; depth-fail with a finite far plane and depth clamping; depth-pass, depth-fail and
# depth-pass from the light with one volume per polygon. Run by scripts/bench.sh inside an Xvfb
# server of its own, with llvmpipe's raster threads as LP_NUM_THREADS says (3 when unset).
# Writes lab_frames's CSV to OUT, its header once, each row ending in the camera's name (outside
# or inside).
# Usage: bench/lab_methods.sh LAB_FRAMES OUT MESH...
set -euo pipefail
bin=$1
out=$2
shift 2

export LP_NUM_THREADS=${LP_NUM_THREADS:-3}
settings=zpass,zfail,auto,zpplus,zfail-far-clamp,zpass-polygons,zfail-polygons,zpplus-polygons
# Each camera's six numbers are one word, as lab_frames's --camera takes them.
# shellcheck disable=SC2054
cameras=(outside=0,4,8,0,1.5,0 inside=0.5,0.4,-0.3,3,1,-3)

: >"$out"
for mesh in "$@"; do
    source=(--mesh "$mesh")
    [ "$mesh" = cube ] && source=()
    for entry in "${cameras[@]}"; do
        "$bin" "${source[@]}" --camera "${entry#*=}" --sizes 600 --settings "$settings" \
            --rounds 5 --period 0.25 --timed 0.3 2>"$out.log" >"$out.part"
        # The header from the first run only, with the camera's column.
        [ -s "$out" ] || head -n 1 "$out.part" | sed 's/$/,camera/' >>"$out"
        tail -n +2 "$out.part" | sed "s/\$/,${entry%%=*}/" | tee -a "$out" | sed 's/^/  /' >&2
    done
done
