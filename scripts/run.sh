#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program. Without a display it runs the program
# under Xvfb for a few seconds and saves a screenshot of its window instead.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

# shellcheck disable=SC2086
umbra_install $UMBRA_BUILD_PACKAGES $UMBRA_RUN_PACKAGES
umbra_build build-run -DCMAKE_BUILD_TYPE=Release -DUMBRA_TESTS=OFF

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec ./build-run/umbrascope "$@"
fi

echo "No display: running under Xvfb for a few seconds."
mkdir -p out
shot=$PWD/out/umbrascope.png
XVFB_SCREEN=600x600x24 tests/with_xvfb.sh bash -c '
    ./build-run/umbrascope "$@" &
    pid=$!
    sleep 4
    window=$(xdotool search --sync --name "^Umbrascope" | head -n 1)
    echo "Window title: $(xdotool getwindowname "$window")"
    import -window "$window" "'"$shot"'"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
' run "$@"
echo "Screenshot: $shot"
