#!/usr/bin/env bash
# The lab standing and orbiting, without and with the truth view, run by scripts/bench.sh inside
# an Xvfb server of its own (DISPLAY set, vblank_mode=0): lab_frames once per mesh under
# LP_NUM_THREADS=3, auto two-pass at two window sizes, the eye still or turning 1 degree a frame
# (--turntable 1). Writes lab_frames's CSV (see lab_frames.cpp) to OUT, its header once, then
# prints each mesh's and size's ratios to standing from the median of its rounds.
# Usage: bench/lab_orbit.sh LAB_FRAMES OUT MESH...
set -euo pipefail
bin=$1
out=$2
shift 2

sizes=600,1800
settings=auto,auto-orbit,auto-truth,auto-truth-orbit
rounds=3
period=0.3
timed=0.2

: >"$out"
for mesh in "$@"; do
    source=(--mesh "$mesh")
    [ "$mesh" = cube ] && source=()
    LP_NUM_THREADS=3 "$bin" "${source[@]}" --sizes "$sizes" --settings "$settings" \
        --rounds "$rounds" --period "$period" --timed "$timed" 2>"$out.log" >"$out.part"
    # The header from the first run only.
    if [ -s "$out" ]; then tail -n +2 "$out.part"; else cat "$out.part"; fi | tee -a "$out" |
        sed 's/^/  /' >&2
done
rm -f "$out.part"

python3 - "$out" <<'PY' >&2
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1])))
fps = {}
for r in rows:
    key = (r["mesh"], r["width"])
    fps.setdefault(key, {})[r["arrays"]] = statistics.median(map(float, r["round_fps"].split()))
print("mesh,size,standing,orbiting,truth,truth_orbiting,orbit/standing,truth/plain,"
      "truth_orbit/plain")
for (mesh, size), f in fps.items():
    plain = f["buffers"]
    cells = [f["buffers"], f["buffers orbit"], f["buffers truth"], f["buffers truth orbit"]]
    print(f"{mesh},{size}," + ",".join(f"{c:.1f}" for c in cells) + "," +
          ",".join(f"{c / plain:.2f}" for c in cells[1:]))
PY
