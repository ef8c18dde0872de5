#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program. Without a display it runs the program
# under Xvfb for a few seconds and saves a screenshot of its window instead. Every wait here has
# a limit: a program that dies or hangs at start ends the script with a reason and status 1.
# `run.sh lab [ARGS...]` runs umbrascope-lab with ARGS instead: see run_lab below.
set -euo pipefail
# The lab reads and writes the files its arguments name from where it was started.
caller=$PWD
cd "$(dirname "$0")/.."
source scripts/setup.sh

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES
umbra_build build-run -DCMAKE_BUILD_TYPE=Release -DUMBRA_TESTS=OFF

have_display() {
    # A display that does not answer within 5 s counts as none.
    [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}

# run_lab ARGS...: fetches the sample meshes once (a bare --mesh name is read from them), then
# runs the lab in the caller's folder. With no display, --check and --help need none; anything
# else is drawn as one frame with --snapshot under Xvfb instead of in a window.
run_lab() {
    local lab=$PWD/build-run/umbrascope-lab root=$PWD arg headless=window
    if ! bash scripts/fetch_samples.sh >/dev/null; then
        echo "run.sh: no sample meshes: only files in $caller or given by path can be loaded" >&2
    fi
    for arg in "$@"; do
        case $arg in
        --check | --help | --version) headless=direct ;;
        --snapshot) [ "$headless" = direct ] || headless=snapshot ;;
        esac
    done
    cd "$caller"
    if have_display || [ "$headless" = direct ]; then
        exec "$lab" "$@"
    fi
    # shellcheck disable=SC2086
    umbra_install $UMBRA_HEADLESS_PACKAGES
    if [ "$headless" = snapshot ]; then
        exec "$root/tests/with_xvfb.sh" "$lab" "$@"
    fi
    mkdir -p "$root/out"
    local shot=$root/out/umbrascope-lab.png
    echo "No display: drawing one frame to $shot instead of opening a window."
    "$root/tests/with_xvfb.sh" "$lab" "$@" --snapshot "$shot"
    echo "Snapshot: $shot"
}

if [ "${1:-}" = lab ]; then
    shift
    run_lab "$@"
    exit
fi

if have_display; then
    exec ./build-run/umbrascope "$@"
fi

# shellcheck disable=SC2086
umbra_install $UMBRA_HEADLESS_PACKAGES

# headless_run SHOT [ARGS...]: runs the program with ARGS on the current display, writes its
# window to SHOT after a few seconds and ends it.
headless_run() {
    set -euo pipefail
    local shot=$1
    shift
    local pid window='' status deadline

    fail() {
        echo "run.sh: $*" >&2
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
        exit 1
    }
    # Reports how the program ended if it has; kill -0 only tells whether it still runs.
    check_alive() {
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            fail "umbrascope ended $1 (exit status $status)"
        fi
    }

    ./build-run/umbrascope "$@" &
    pid=$!

    deadline=$((SECONDS + 10))
    while [ -z "$window" ]; do
        check_alive "before its window appeared"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window titled Umbrascope after 10 s"
        sleep 0.1
        window=$(timeout 5 xdotool search --name '^Umbrascope' 2>/dev/null | head -n 1) || true
    done

    # With no window manager the window sits at -1, -1, a row and a column off the screen,
    # where X keeps no pixels: moved fully onto it, the screenshot holds the whole window.
    timeout 5 xdotool windowmove "$window" 0 0 || fail "cannot move window $window"
    for _ in $(seq 40); do
        check_alive "while running"
        sleep 0.1
    done

    echo "Window title: $(timeout 5 xdotool getwindowname "$window")"
    rm -f "$shot" || fail "cannot replace $shot"
    timeout 10 ./build-run/tools/window_grab "$window" "$shot" || fail "no screenshot taken"
    # A PNG file begins with these 8 bytes.
    if ! cmp -s -n 8 "$shot" <(printf '\x89PNG\r\n\x1a\n'); then
        fail "the screenshot $shot was not written"
    fi
    check_alive "while its screenshot was taken"

    kill "$pid"
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
export -f headless_run

echo "No display: running under Xvfb for a few seconds."
mkdir -p out
shot=$PWD/out/umbrascope.png
XVFB_SCREEN=600x600x24 tests/with_xvfb.sh bash -c 'headless_run "$@"' headless_run "$shot" "$@"
echo "Screenshot: $shot"
