#!/usr/bin/env bash
# Installs what is missing, builds optimised, and runs the benchmarks: the program's frame rate
# headless at three window sizes and four light settings, the GL replay of the same frames,
# the CPU cost of the shadow code (time and instructions) and how it scales past the cube.
# Writes the full table to bench/results.md and the summary of the same figures between the
# benchmark markers of README.md, and prints the summary. Takes about five minutes here; not
# part of the test suite.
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
cmake --build build-bench -j "$(umbra_jobs)" --target umbrascope shadow_bench gl_info >/dev/null

root=$PWD
work=$root/build-bench/run
rm -rf "$work"
mkdir -p "$work"
program=$root/build-bench/umbrascope
reps=5

started=$SECONDS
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
        -v reps="$reps" -v elapsed=$((SECONDS - started)) -v table="$work/table.md" \
        -v intro="$work/intro.md" -v findings="$work/findings.md" -f bench/report.awk

{
    echo "# Benchmark results"
    echo
    echo "Written by \`./scripts/bench.sh\`, with the summary in the README; the latest run" \
        "replaces both."
    echo
    cat "$work/findings.md"
    echo
    cat "$work/table.md"
} >bench/results.md

# The README up to its begin marker, the new section, and the README from its end marker on.
{
    sed -n "1,/^$begin\$/p" README.md
    cat "$work/intro.md"
    echo
    cat "$work/findings.md"
    echo
    sed -n "/^$end\$/,\$p" README.md
} >"$work/README.md"
mv "$work/README.md" README.md

cat "$work/intro.md"
echo
cat "$work/findings.md"
