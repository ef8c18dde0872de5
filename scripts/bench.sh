#!/usr/bin/env bash
# Installs what is missing, builds optimised, and runs the benchmarks: the program's frame rate
# headless at three window sizes and four light settings beside the GL replay of the same
# frames, the CPU cost of the shadow code and how it scales past the cube; and the lab's: mesh
# files loaded, edge lists and silhouette passes from 10^3 to 10^6 polygons, frame rates and GPU
# pass times per counting method, mesh and window size, its volumes clamped beside infinite ones
# at two sizes and two raster thread counts, the real lab beside its GL replay, and its memory
# (per polygon too). Each step writes JSON or CSV into build-bench/run; bench/report.py turns them into
# bench/results.md, the plots' data (drawn into docs/ by bench/plots.gp) and the section between
# the benchmark markers of README.md, and prints the section.
# Takes about twenty minutes here; not part of the test suite. `bench.sh bytes` measures the
# lab's memory per polygon alone (bench/lab_bytes.sh, two minutes) and rewrites only that
# section of bench/results.md; `bench.sh orbit` the lab standing and orbiting, without and with
# the truth view, alone (bench/lab_orbit.sh, four minutes), and rewrites only its figures in
# bench/results.md and the README.
# `bench.sh methods` the counting methods side by side alone (bench/lab_methods.sh, about ten
# minutes), the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
only=${1:-}
if [ -n "$only" ] && [ "$only" != bytes ] && [ "$only" != orbit ] && [ "$only" != methods ]; then
    echo "usage: scripts/bench.sh [bytes|orbit|methods]" >&2
    exit 2
fi

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES $UMBRA_HEADLESS_PACKAGES \
    $UMBRA_BENCH_PACKAGES

# The report's own test, and the README's markers it writes between, before anything is measured.
python3 -m unittest -q bench/test_report.py
python3 bench/report.py --check

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DUMBRA_BENCH=ON -DUMBRA_TESTS=OFF \
    >/dev/null
if [ "$only" = bytes ]; then
    cmake --build build-bench -j "$(umbra_jobs)" --target umbrascope-lab sphere_off load_memory \
        >/dev/null
    work=$PWD/build-bench/run-bytes
    rm -rf "$work"
    mkdir -p "$work"
    echo "== The lab's memory per polygon" >&2
    bench/lab_bytes.sh build-bench/umbrascope-lab build-bench/bench/load_memory \
        build-bench/bench/sphere_off "$work"
    python3 bench/report.py --bytes "$work"
    exit 0
fi
if [ "$only" = orbit ]; then
    cmake --build build-bench -j "$(umbra_jobs)" --target lab_frames sphere_off >/dev/null
    work=$PWD/build-bench/run-orbit
    rm -rf "$work"
    mkdir -p "$work"
    meshes=$(scripts/fetch_meshes.sh build-bench)
    big=$work/sphere-$(build-bench/bench/sphere_off 289 "$work/sphere.off").off
    mv "$work/sphere.off" "$big"
    big_bowl=$work/bowl-$(build-bench/bench/sphere_off 409 "$work/bowl.off" --bowl).off
    mv "$work/bowl.off" "$big_bowl"
    echo "== The lab standing and orbiting, with and without the truth view" >&2
    XVFB_SCREEN=1900x1900x24 tests/with_xvfb.sh bench/lab_orbit.sh build-bench/bench/lab_frames \
        "$work/laborbit.csv" cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$big" "$big_bowl"
    python3 bench/report.py --orbit "$work"
    exit 0
fi
cmake --build build-bench -j "$(umbra_jobs)" \
    --target umbrascope umbrascope-lab shadow_bench gl_info sphere_off lab_frames load_memory \
    lab_pipelines >/dev/null

# The counting methods side by side alone: the cube, two of Debian's meshes, the 10^6 sphere and
# an open sheet, the eye outside and inside a volume.
methods_meshes() {
    local meshes=$1 folder=$2
    local polygons
    polygons=$(build-bench/bench/sphere_off 289 "$folder/sphere.off")
    mv "$folder/sphere.off" "build-bench/sphere-$polygons.off"
    echo cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$PWD/build-bench/sphere-$polygons.off"
    polygons=$(build-bench/bench/sphere_off 129 "$folder/bowl.off" --bowl)
    mv "$folder/bowl.off" "build-bench/bowl-$polygons.off"
    echo "$PWD/build-bench/bowl-$polygons.off"
}
if [ "$only" = methods ]; then
    work=$PWD/build-bench/run-methods
    rm -rf "$work"
    mkdir -p "$work"
    meshes=$(scripts/fetch_meshes.sh build-bench)
    echo "== Every way to count, side by side" >&2
    # shellcheck disable=SC2046
    XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_methods.sh build-bench/bench/lab_frames \
        "$work/labmethods.csv" $(methods_meshes "$meshes" "$work")
    python3 bench/report.py --methods "$work"
    exit 0
fi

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
# Meshes that are not closed, drawn as sets of sheets, beside the closed ones: two of Debian's,
# and one open sheet of about 10^5 triangles, the upper half of a sphere of 12 129^2.
bowl_polygons=$(build-bench/bench/sphere_off 129 "$work/bowl.off" --bowl)
bowl=$root/build-bench/bowl-$bowl_polygons.off
mv "$work/bowl.off" "$bowl"
sheets="$meshes/three_peaks.off $meshes/elephant-with-holes.off $bowl"
# Its closed counterpart: a whole sphere of about as many triangles.
ball_polygons=$(build-bench/bench/sphere_off 91 "$work/ball.off")
ball=$root/build-bench/sphere-$ball_polygons.off
mv "$work/ball.off" "$ball"
files="$meshes/bunny00.off $meshes/armadillo.off $big $sheets"
# The meshes the lab draws, from the lab's own cube to the sphere; "cube" is the lab's.
frame_meshes="cube $meshes/star.off $meshes/sphere966.off $meshes/armadillo.off
$meshes/bunny00.off $big $meshes/elephant.off $ball $sheets"

echo "== Shadow code on the CPU (Google Benchmark, $reps runs each)" >&2
# shellcheck disable=SC2086
build-bench/bench/shadow_bench --benchmark_repetitions="$reps" --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/shadow_bench.json" --benchmark_out_format=json $files \
    >"$work/shadow_bench.txt" 2>&1

echo "== Frame rates and their GL replays under Xvfb" >&2
XVFB_SCREEN=2560x2560x24 tests/with_xvfb.sh bench/frames.sh "$program" "$work" "$work/frames.csv"

echo "== The lab's frames per counting method, mesh and size" >&2
# shellcheck disable=SC2086
XVFB_SCREEN=2560x2560x24 tests/with_xvfb.sh bench/lab_frames.sh build-bench/bench/lab_frames \
    "$work/labframes.csv" "$meshes/bunny00.off" $frame_meshes

echo "== Depth-pass from the light against depth-pass and depth-fail, eye outside and inside" >&2
XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_zpplus.sh build-bench/bench/lab_frames \
    "$work/labzpplus.csv" cube "$meshes/bunny00.off"

# The 10^6 sphere's open counterpart: the upper half of a sphere of 12 409^2 triangles.
big_bowl_polygons=$(build-bench/bench/sphere_off 409 "$work/big-bowl.off" --bowl)
big_bowl=$root/build-bench/bowl-$big_bowl_polygons.off
mv "$work/big-bowl.off" "$big_bowl"
echo "== The lab standing and orbiting, with and without the truth view" >&2
XVFB_SCREEN=1900x1900x24 tests/with_xvfb.sh bench/lab_orbit.sh build-bench/bench/lab_frames \
    "$work/laborbit.csv" cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$big" "$big_bowl"

echo "== The lab's volumes clamped and infinite, per method, size and raster threads" >&2
XVFB_SCREEN=1300x1300x24 tests/with_xvfb.sh bench/lab_reach.sh build-bench/bench/lab_frames \
    "$work/labreach.csv" cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$big"

echo "== The fixed pipeline beside the shaders, lights standing and moving" >&2
LP_NUM_THREADS=3 build-bench/bench/lab_pipelines --size 600x600 --rounds 3 --period 1 \
    cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$big" >"$work/pipelines.csv"
python3 bench/pipelines_table.py "$work/pipelines.csv" >"$work/pipelines.md"
echo "== A scene of 64 objects against one mesh of as many polygons, and one object moving" >&2
XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_scene.sh build-bench/bench/lab_frames \
    build-bench/bench/sphere_off "$work/labscene.csv"
echo "== Every way to count, side by side" >&2
XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_methods.sh build-bench/bench/lab_frames \
    "$work/labmethods.csv" cube "$meshes/bunny00.off" "$meshes/armadillo.off" "$big" "$bowl"

echo "== The real lab beside its GL replay, and its memory" >&2
# shellcheck disable=SC2086
XVFB_SCREEN=640x640x24 tests/with_xvfb.sh bench/lab_replay.sh "$lab" "$work" \
    $meshes/bunny00.off $meshes/armadillo.off $big

echo "== The lab's memory per polygon" >&2
bench/lab_bytes.sh "$lab" build-bench/bench/load_memory build-bench/bench/sphere_off "$work"

# When and where it ran, beside the measurements, so the report can be written again from them.
{
    echo "started=$date"
    echo "seconds=$((SECONDS - started))"
    echo "load=$load"
    echo "cpu=$cpu"
    echo "renderer=$renderer"
    # The open sheet and the closed mesh of about as many polygons its frame is held against.
    echo "sheet=$(basename "$bowl")"
    echo "sheet_closed=$(basename "$ball")"
} >"$work/run.txt"

echo "== The report" >&2
python3 bench/report.py --run "$work"
gnuplot -e "data='$work/plots'; out='docs'" bench/plots.gp
