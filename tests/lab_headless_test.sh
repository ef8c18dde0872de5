#!/usr/bin/env bash
# umbrascope-lab --snapshot with no X server at all (EGL, surfaceless) against the same snapshot
# drawn through a GLUT window's GLX context in this run (glx_snapshot): the same PNG byte for
# byte and the same standard error, for every view, method and a few sizes and meshes.
# Usage: lab_headless_test.sh LAB_BINARY GLX_SNAPSHOT MESH_DIR   (under an X display)
set -u
lab=$(realpath "$1")
glx=$(realpath "$2")
meshes=$3
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
cd "$work" || exit 1
[ -n "${DISPLAY:-}" ] || { echo "FAIL needs an X display for the GLX side"; exit 1; }

cases=(
    "--view shaded"
    "--view mask"
    "--view truth --mask-light 1"
    "--view diff"
    "--view count"
    "--view count --method zfail --two-sided --camera 0.5 0.4 -0.3 3 1 -3"
    "--view mask --mask-light 1 --size 320x240"
    "--view diff --method zpass --size 320x240 --camera 0.5 0.4 -0.3 3 1 -3"
    "--view window"
    "--view volumes-lines --method zfail"
    "--view volumes-filled"
    "--view silhouettes --mask-light 1"
    "--view counts"
    "--view truth-overlay --method zpass --size 320x240 --camera 0.5 0.4 -0.3 3 1 -3"
    "--view help,volumes-lines"
    "--step 2"
    "--step 5 --two-sided"
)
bunny=$meshes/bunny00.off
if [ -f "$bunny" ]; then
    cases+=("--mesh $bunny --view shaded" "--mesh $bunny --view diff --method zpass"
        "--mesh $bunny --view counts,silhouettes" "--mesh $bunny --step 3 --method zfail")
else
    echo "skip the bunny: the test meshes could not be fetched"
fi

# -- The window's views and --step on the command line: one line and the pointer to --help,
# status 2, no X needed --
while IFS='|' read -r what args; do
    # shellcheck disable=SC2086
    env -u DISPLAY "$lab" $args >out 2>err
    status=$?
    if [ "$status" -eq 2 ] && [ ! -s out ] && [ "$(wc -l <err)" -eq 2 ] &&
        head -n 1 err | grep -q "^umbrascope-lab: $(cut -d'~' -f2 <<<"$what")" &&
        [ "$(tail -n 1 err)" = "Try 'umbrascope-lab --help' for the usage." ]; then
        ok "$(cut -d'~' -f1 <<<"$what"): $(cat err)"
    else
        bad "$what: status $status, stdout $(wc -c <out) bytes, stderr: $(cat err)"
    fi
done <<'CASES'
step 0~--step takes a pass number from 1|--snapshot x.png --step 0
step not a number~--step takes a pass number from 1|--snapshot x.png --step two
step without a snapshot~--view, --mask-light and --step go with --snapshot|--step 2
step with a snapshot view~--step goes with the window's views|--snapshot x.png --view mask --step 2
unknown view in a list~--view: unknown view 'sideways' (one of shaded, mask|--snapshot x.png --view counts,sideways
empty name in a list~--view: unknown view '' (one of shaded, mask|--snapshot x.png --view counts,
a view of its own in a list~--view: 'count' is a view of its own and takes no others|--snapshot x.png --view counts,count
CASES

declare -A seen
for args in "${cases[@]}"; do
    # shellcheck disable=SC2086
    env -u DISPLAY "$lab" $args --snapshot egl.png 2>egl.err
    egl_status=$?
    # shellcheck disable=SC2086
    "$glx" $args --snapshot glx.png 2>glx.err
    glx_status=$?
    if [ "$egl_status" -ne 0 ] || [ "$glx_status" -ne 0 ]; then
        bad "$args: status $egl_status without X, $glx_status through GLX: $(cat egl.err glx.err)"
    elif ! cmp -s egl.png glx.png; then
        bad "$args: the PNGs differ ($(cmp egl.png glx.png))"
    elif ! cmp -s <(lab_lines egl.err) <(lab_lines glx.err); then
        bad "$args: standard error differs: '$(lab_lines egl.err)' against '$(lab_lines glx.err)'"
    else
        sum=$(md5sum <egl.png)
        if [ -n "${seen[$sum]:-}" ]; then
            bad "$args: the very picture of '${seen[$sum]}': the options made no difference"
        else
            seen[$sum]=$args
            ok "$args: the same $(stat -c %s egl.png) bytes without X as through GLX"
        fi
    fi
done

finish
