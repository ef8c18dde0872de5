#!/usr/bin/env bash
# Installs what is missing, builds optimised, and runs the benchmarks: the program's frame rate
# headless at three window sizes and four light settings, the GL replay of the same frames,
# the CPU cost of the shadow code (time and instructions) and how it scales past the cube; and
# the lab's: mesh files loaded, edge lists and silhouette passes from 10^3 to 10^6 polygons,
# frame rates and GPU pass times per counting method, mesh and window size, the real lab beside
# its GL replay, and its memory. Writes the tables to bench/results.md, the plots to docs/, and
# a summary with the plots between the benchmark markers of README.md, and prints the summary.
# Takes about twelve minutes here; not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

# The README's section is replaced between these lines; both must be there before anything runs.
begin='<!-- benchmarks: begin -->'
end='<!-- benchmarks: end -->'
if [ "$(grep -cxF "$begin" README.md)" != 1 ] || [ "$(grep -cxF "$end" README.md)" != 1 ]; then
    echo "bench.sh: README.md needs the lines $begin and $end, once each" >&2
    exit 1
fi

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES $UMBRA_HEADLESS_PACKAGES \
    $UMBRA_BENCH_PACKAGES

# -g changes no code; callgrind needs it to tell the project's functions by their files.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DUMBRA_BENCH=ON \
    -DUMBRA_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(umbra_jobs)" \
    --target umbrascope umbrascope-lab shadow_bench gl_info sphere_off lab_frames >/dev/null

root=$PWD
work=$root/build-bench/run
rm -rf "$work"
mkdir -p "$work"
program=$root/build-bench/umbrascope
lab=$root/build-bench/umbrascope-lab
reps=5

started=$SECONDS
date=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1 /proc/loadavg)
cores=$(nproc)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
renderer=$(tests/with_xvfb.sh build-bench/bench/gl_info 2>/dev/null)

# The lab's meshes: Debian's sample files, and a generated sphere of 12 n^2 triangles.
if ! meshes=$(scripts/fetch_meshes.sh build-bench); then
    echo "bench.sh: the lab's benchmarks need the meshes of scripts/fetch_meshes.sh" >&2
    exit 1
fi
sphere_n=289
polygons=$(build-bench/bench/sphere_off "$sphere_n" "$work/sphere.off")
big=$root/build-bench/sphere-$polygons.off
mv "$work/sphere.off" "$big"
files="$meshes/bunny00.off $meshes/armadillo.off $big"
# The meshes the lab draws, from the lab's own cube to the sphere; "cube" is the lab's.
frame_meshes="cube $meshes/star.off $meshes/sphere966.off $meshes/armadillo.off
$meshes/bunny00.off $big"

echo "== Shadow code on the CPU (Google Benchmark, $reps runs each)" >&2
# shellcheck disable=SC2086
build-bench/bench/shadow_bench --benchmark_repetitions="$reps" --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/shadow_bench.json" --benchmark_out_format=json $files \
    >"$work/shadow_bench.txt" 2>&1
awk -f bench/medians.awk "$work/shadow_bench.json" | sed 's/^/bench /' >"$work/bench.txt"

echo "== Frame rates and their GL replays under Xvfb" >&2
XVFB_SCREEN=2560x2560x24 tests/with_xvfb.sh bench/frames.sh "$program" "$work" "$work/frames.txt"

echo "== The lab's frames per counting method, mesh and size" >&2
# shellcheck disable=SC2086
XVFB_SCREEN=2560x2560x24 tests/with_xvfb.sh bench/lab_frames.sh build-bench/bench/lab_frames \
    "$work/labframes.txt" "$meshes/bunny00.off" $frame_meshes

echo "== The real lab beside its GL replay, and its memory" >&2
# shellcheck disable=SC2086
XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_replay.sh "$lab" "$work" "$work/labreplay.txt" \
    $meshes/bunny00.off $meshes/armadillo.off $big

echo "== Instructions per frame (callgrind)" >&2
XVFB_SCREEN=640x480x24 tests/with_xvfb.sh bench/instructions.sh "$program" "$root" "$work" \
    "$work/instructions.txt"

cat "$work/frames.txt" "$work/instructions.txt" "$work/bench.txt" |
    awk -v cores="$cores" -v cpu="$cpu" -v renderer="$renderer" -v date="$date" -v load="$load" \
        -v reps="$reps" -v elapsed=$((SECONDS - started)) -v table="$work/table.md" \
        -v intro="$work/intro.md" -v findings="$work/findings.md" -f bench/report.awk

mkdir -p "$work/plots"
cat "$work/bench.txt" "$work/labframes.txt" "$work/labreplay.txt" "$work/frames.txt" |
    awk -v reps="$reps" -v table="$work/labtable.md" -v findings="$work/labfindings.md" \
        -v summary="$work/summary.md" -v plots="$work/plots" -f bench/lab_report.awk
gnuplot -e "data='$work/plots'; out='docs'" bench/plots.gp

{
    echo "# Benchmark results"
    echo
    echo "Written by \`./scripts/bench.sh\`, with a summary and the plots in the README;"
    echo "the latest run replaces both."
    echo
    echo "## What the run found"
    echo
    cat "$work/findings.md" "$work/labfindings.md"
    echo
    echo "## Every figure"
    echo
    echo "### The machine and umbrascope"
    echo
    cat "$work/table.md"
    cat "$work/labtable.md"
} >bench/results.md

# The README's section: how the run was made, its key figures, the plots, and the way to the
# tables.
{
    cat "$work/intro.md"
    echo
    cat "$work/summary.md"
    echo
    echo "![The silhouette pass's time per polygon against polygons, one thread and every" \
        "core, beside the cube code's path](docs/bench-silhouette.png)"
    echo
    echo "![The lab's frame time against its mesh's polygons for each counting" \
        "method](docs/bench-polygons.png)"
    echo
    echo "![The lab's frame time against the window's pixels for each counting method, and" \
        "umbrascope's](docs/bench-pixels.png)"
    echo
    echo "Every figure, with how it was measured: [\`bench/results.md\`](bench/results.md)."
} >"$work/section.md"

# The README up to its begin marker, the new section, and the README from its end marker on.
{
    sed -n "1,/^$begin\$/p" README.md
    cat "$work/section.md"
    echo
    sed -n "/^$end\$/,\$p" README.md
} >"$work/README.md"
mv "$work/README.md" README.md

cat "$work/section.md"
