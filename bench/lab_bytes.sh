#!/usr/bin/env bash
# The memory the lab takes per polygon, run by scripts/bench.sh (no display needed): the peak
# resident memory (GNU time's maximum resident set size) of reading a mesh alone (bench's
# load_memory), of --check, of a snapshot (--snapshot, shaded) and of a snapshot held against
# truth (--view diff), each on two generated spheres of triangles as OFF files, three runs
# each. bench/report.py takes the difference between the two sizes per polygon. Writes
# WORKDIR/labbytes.csv, one row per run:
#   mode,polygons,run,peak_kb
# Usage: bench/lab_bytes.sh LAB LOAD_MEMORY SPHERE_OFF WORKDIR
set -euo pipefail
lab=$1
load_memory=$2
sphere_off=$3
work=$4
out=$work/labbytes.csv
# 12 n^2 triangles each: about 10^6 and 4 x 10^6.
sizes="289 577"
runs=3

echo "mode,polygons,run,peak_kb" >"$out"
for n in $sizes; do
    mesh=$work/bytes-sphere-$n.off
    polygons=$("$sphere_off" "$n" "$mesh")
    for mode in read check snapshot truth; do
        case $mode in
        read) command=("$load_memory" "$mesh") ;;
        check) command=("$lab" --check "$mesh") ;;
        snapshot) command=("$lab" --mesh "$mesh" --snapshot "$work/bytes.png") ;;
        truth) command=("$lab" --mesh "$mesh" --snapshot "$work/bytes.png" --view diff) ;;
        esac
        for run in $(seq "$runs"); do
            /usr/bin/time -f '%M' -o "$work/bytes.time" "${command[@]}" >/dev/null 2>"$work/bytes.err" ||
                { echo "lab_bytes.sh: $mode of $mesh failed: $(cat "$work/bytes.err")" >&2; exit 1; }
            echo "$mode,$polygons,$run,$(tail -n 1 "$work/bytes.time")" | tee -a "$out" | sed 's/^/  /' >&2
        done
    done
    rm -f "$mesh"
done
