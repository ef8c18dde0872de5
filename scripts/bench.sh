#!/usr/bin/env bash
# Installs what is missing, builds optimised, and runs the benchmarks: the program's frame rate
# headless at three window sizes and three light settings, the GL replay of the same frames,
# the CPU cost of the shadow code (time and instructions) and how it scales past the cube.
# Prints one table and writes it to bench/results.md. Takes about four minutes here; not part of
# the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES $UMBRA_HEADLESS_PACKAGES \
    $UMBRA_BENCH_PACKAGES

# -g changes no code; callgrind needs it to tell the project's functions by their files.
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DUMBRA_BENCH=ON \
    -DUMBRA_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(umbra_jobs)" --target umbrascope shadow_bench gl_info >/dev/null

root=$PWD
work=$root/build-bench/run
rm -rf "$work"
mkdir -p "$work"
program=$root/build-bench/umbrascope
reps=5

date=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1 /proc/loadavg)
cores=$(nproc)
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
renderer=$(tests/with_xvfb.sh build-bench/bench/gl_info 2>/dev/null)

echo "== Shadow code on the CPU (Google Benchmark, $reps runs each)" >&2
build-bench/bench/shadow_bench --benchmark_repetitions="$reps" --benchmark_min_time=0.2 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/shadow_bench.json" --benchmark_out_format=json \
    >"$work/shadow_bench.txt" 2>&1
awk -f bench/medians.awk "$work/shadow_bench.json" | sed 's/^/bench /' >"$work/bench.txt"

echo "== Frame rates and their GL replays under Xvfb" >&2
XVFB_SCREEN=2560x2560x24 tests/with_xvfb.sh bench/frames.sh "$program" "$work" "$work/frames.txt"

echo "== Instructions per frame (callgrind)" >&2
XVFB_SCREEN=640x480x24 tests/with_xvfb.sh bench/instructions.sh "$program" "$root" "$work" \
    "$work/instructions.txt"

cat "$work/frames.txt" "$work/instructions.txt" "$work/bench.txt" |
    awk -v cores="$cores" -v cpu="$cpu" -v renderer="$renderer" -v date="$date" -v load="$load" \
        -v reps="$reps" -f bench/table.awk >"$work/table.md"

{
    echo "# Benchmark results"
    echo
    echo "Written by \`./scripts/bench.sh\`; the latest run replaces it."
    echo
    cat "$work/table.md"
} >bench/results.md
cat "$work/table.md"
