#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES $UMBRA_HEADLESS_PACKAGES $UMBRA_TEST_PACKAGES \
    $UMBRA_CHECK_PACKAGES $UMBRA_FORMAT_PACKAGES

jobs=$(umbra_jobs)
# The run's temporary files, the tests' among them (TMPDIR for the scripts, TEST_TMPDIR for
# GoogleTest's TempDir), in a folder of its own: two runs on one machine, in two clones or CI
# beside a developer, never write the same name.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/umbrascope-test.XXXXXX")
export TMPDIR TEST_TMPDIR=$TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
ctest_log=$(mktemp)

# ctest, with its summary kept for the closing count.
run_ctest() {
    ctest "$@" | tee -a "$ctest_log"
}

echo "== Format: the code against .clang-format"
# In a clone, its tracked files; in a tree that is no git work tree of its own (an unpacked
# archive of the repository), every C++ file outside the build trees.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    mapfile -t format_files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t format_files < <(find . \( -path './build*' -o -path './.*' \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
# With no file named, clang-format would check its standard input instead.
[ "${#format_files[@]}" -gt 0 ] || { echo "no C++ files to check the format of" >&2; exit 1; }
clang-format --dry-run --Werror "${format_files[@]}"
echo "${#format_files[@]} files formatted as .clang-format says"

echo "== umbrascope alone, without the lab (UMBRA_LAB=OFF: no assimp, no Embree)"
cmake -S . -B build-nolab -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DUMBRA_LAB=OFF \
    -DUMBRA_TESTS=OFF >/dev/null
cmake --build build-nolab -j "$jobs" --target umbrascope

echo "== Build and test (warnings are errors)"
umbra_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DUMBRA_TESTS=ON
run_ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Sanitizer build: AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer"
umbra_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DUMBRA_SANITIZE=ON -DUMBRA_TESTS=ON
# Every report fails its test: ASan and UBSan stop the process at the first error, and
# LeakSanitizer fails a leaking one at exit, each with a non-zero status. Initialisation order
# is checked because sceneEdges is a global with a constructor. The only leaks let through are
# those named in lsan.supp.
asan_options=detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1
asan_options+=:detect_stack_use_after_return=1:strict_string_checks=1
sanitizer_env=(
    "LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
)
# Everything but the drawing and end-to-end tests (run next) and the soak and valgrind runs,
# which have no place here: valgrind cannot run ASan binaries.
env "${sanitizer_env[@]}" ASAN_OPTIONS="$asan_options" \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE '^(gl|e2e|soak|memcheck)$' |
    tee -a "$ctest_log"
# The tests on real Mesa, but the render tests' reruns under a finite far plane and with volumes
# per polygon (label rerun): they hold the same code to exact pixels again, which a sanitizer
# does not change, and the focused tests of both forms (LabFarPlane, LabPolygons, the inspector's
# and the scenes' tables) run here. At exit, libGLX unloads the llvmpipe driver before LeakSanitizer
# looks: the driver's own leaks then come from an "<unknown module>" no suppression can name,
# and LeakSanitizer itself crashes reading the unloaded driver's thread-local storage. A
# preloaded library is never unloaded, so the driver is preloaded into the run's processes (in
# those that draw nothing it is merely loaded). ASan then no longer comes first in the load
# order, which is harmless here: the driver defines no allocator, so ASan's stays in front.
swrast=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
[ -f "$swrast" ] || { echo "no Mesa software driver at $swrast" >&2; exit 1; }
env "${sanitizer_env[@]}" ASAN_OPTIONS="$asan_options:verify_asan_link_order=0" \
    LD_PRELOAD="$swrast" ctest --test-dir build-asan --output-on-failure -j "$jobs" \
    -L '^(gl|e2e)$' -LE '^(soak|memcheck|rerun)$' | tee -a "$ctest_log"

echo "== ThreadSanitizer: the silhouette pass split over worker threads"
# Only the pure test that drives the worker pool, in a tree of its own: the whole project under
# ThreadSanitizer would take far longer. Its fetched-mesh case reads the meshes the first build
# fetched.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DUMBRA_TESTS=ON \
    -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target silhouette_test
ln -sfn ../build/meshes build-tsan/meshes
env TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    -R '^(RunChunks|LightSilhouette)\.' --fixture-exclude-setup meshes | tee -a "$ctest_log"

echo "== Fuzz the edge list builder"
# A libFuzzer target built with clang in a tree of its own. It runs 30 s here; set FUZZ_SECONDS
# for a longer run, e.g. FUZZ_SECONDS=3600 ./scripts/test.sh. The inputs it finds are kept in
# build-fuzz/corpus for the next run; a failing input is written to build-fuzz/ as crash-* or
# timeout-*, and `build-fuzz/edge_fuzz FILE` replays it. An input that takes more than 10 s
# counts as a failure: with a face table of at most 1024 corners every run is far shorter.
cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$jobs"
mkdir -p build-fuzz/corpus
if ! UBSAN_OPTIONS=print_stacktrace=1 build-fuzz/edge_fuzz -max_total_time="${FUZZ_SECONDS:-30}" \
    -timeout=10 -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/corpus \
    >build-fuzz/fuzz.log 2>&1; then
    tail -n 40 build-fuzz/fuzz.log
    echo "edge_fuzz failed; its full log is build-fuzz/fuzz.log" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/fuzz.log

echo "== Fuzz the mesh readers"
# The OFF, OBJ, PLY and STL readers, seeded from Debian's assimp-testmodels and the libcgal-demo
# meshes (fetched into the build trees, never committed; without them the fuzzer starts from
# nothing). Set MESH_FUZZ_SECONDS for a longer run (default 20); failing inputs land in
# build-fuzz/ as mesh-crash-* and `build-fuzz/mesh_fuzz FILE` replays one.
seed_dirs=(build/meshes)
if models=$(bash scripts/fetch_testmodels.sh build); then
    seed_dirs+=("$models")
fi
bash fuzz/make_mesh_seeds.sh build-fuzz/mesh-seeds "${seed_dirs[@]}"
mkdir -p build-fuzz/mesh-corpus
if ! UBSAN_OPTIONS=print_stacktrace=1 build-fuzz/mesh_fuzz -max_total_time="${MESH_FUZZ_SECONDS:-20}" \
    -timeout=10 -max_len=65536 -artifact_prefix=build-fuzz/mesh- build-fuzz/mesh-corpus \
    build-fuzz/mesh-seeds >build-fuzz/mesh_fuzz.log 2>&1; then
    tail -n 40 build-fuzz/mesh_fuzz.log
    echo "mesh_fuzz failed; its full log is build-fuzz/mesh_fuzz.log" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/mesh_fuzz.log

echo "== Fuzz the scene file reader"
# Seeded from the shipped scene files; SCENE_FUZZ_SECONDS for a longer run (default 10); a
# failing input lands in build-fuzz/ as scene-crash-* and `build-fuzz/scene_fuzz FILE` replays it.
mkdir -p build-fuzz/scene-corpus
if ! UBSAN_OPTIONS=print_stacktrace=1 build-fuzz/scene_fuzz -max_total_time="${SCENE_FUZZ_SECONDS:-10}" \
    -timeout=10 -max_len=65536 -artifact_prefix=build-fuzz/scene- build-fuzz/scene-corpus \
    scenes >build-fuzz/scene_fuzz.log 2>&1; then
    tail -n 40 build-fuzz/scene_fuzz.log
    echo "scene_fuzz failed; its full log is build-fuzz/scene_fuzz.log" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE' build-fuzz/scene_fuzz.log

# One closing count over every CTest run above and the three fuzzing runs (which passed to get
# here).
total=$(awk '/tests passed, .* tests failed out of/ { n += $NF } END { print n + 3 }' "$ctest_log")
echo "All suites: $total passed, 0 failed"
