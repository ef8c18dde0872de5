#!/usr/bin/env bash
# The window and --snapshot draw one frame code: each view, a combination of views and a
# stepped frame grabbed from the real window under Xvfb are the snapshot of the same view
# pixel for pixel within 1%, above the heads-up band (whose frame times only the window knows)
# and, stepped, below the list of passes (whose GPU times only the window knows too).
# Usage: lab_frame_window_test.sh UMBRASCOPE_LAB WM_CLOSE WINDOW_GRAB PNG_PROBE   (needs $DISPLAY)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
window_grab=$(realpath "$3")
probe=$(realpath "$4")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

w=320
h=320
band=46
# The list of passes at this size: 8 lines of 12 pixels and a margin of 4 above and below.
list=$((8 * 12 + 8))
camera=(--camera 3 4 6 0 1.2 0)

# grab NAME: the window's picture once two grabs in a row agree and differ from the last one.
last_grab=
grab()
{
    local deadline=$((SECONDS + 20))
    "$window_grab" "$wid" "$work/a.png" || fail "window_grab failed"
    while :; do
        sleep 0.15
        "$window_grab" "$wid" "$work/b.png" || fail "window_grab failed"
        if cmp -s "$work/a.png" "$work/b.png" &&
            { [ -z "$last_grab" ] || ! cmp -s "$work/b.png" "$last_grab"; }; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "no new steady frame for $1 within 20 s"
        mv "$work/b.png" "$work/a.png"
    done
    mv "$work/b.png" "$work/$1.png"
    last_grab=$work/$1.png
}

start_program "$bin" --size ${w}x$h "${camera[@]}" --method zfail
find_window 20
move_to_origin
wait_lines 1 20
lines_seen=1

# same KEYS VIEW [SNAPSHOT ARGS...]: press KEYS, grab, and hold it against --view VIEW, the rows
# from $top down (0 unless set) to the band.
top=0
same()
{
    local keys=$1 view=$2
    shift 2
    press "$wid" $keys
    lines_seen=$((lines_seen + $(wc -w <<<"$keys")))
    wait_lines "$lines_seen" 20
    grab "$view"
    held "$view" "$@"
}

# held VIEW [SNAPSHOT ARGS...]: the grab VIEW.png against --snapshot with ARGS.
held()
{
    local view=$1
    shift
    local rows=$((h - band - top))
    "$bin" --size ${w}x$h "${camera[@]}" --method zfail "$@" --snapshot "$work/snap.png" \
        2>"$work/snap.err" || fail "snapshot $view $*: $(cat "$work/snap.err")"
    # Mesa's window and its framebuffer object round a rare shaded pixel apart by 1/255:
    # exact counts are printed, and every pixel must be within 1% (2.55/255).
    local exact far
    exact=$("$probe" diff "$work/$view.png" "$work/snap.png" 0,$top,$w,$((h - band))) ||
        fail "png_probe diff"
    convert "$work/$view.png" -crop ${w}x$rows+0+$top +repage "$work/win_crop.png"
    convert "$work/snap.png" -crop ${w}x$rows+0+$top +repage "$work/snap_crop.png"
    far=$(compare -metric AE -fuzz 1% "$work/win_crop.png" "$work/snap_crop.png" null: 2>&1)
    [ "$far" = 0 ] ||
        fail "$view: the window and the snapshot differ in $far pixels of rows $top to the band ($exact at all)"
    ok "$view: the window's frame is the snapshot's in rows $top to the heads-up band ($exact pixels off by at most 1%)"
}

same v volumes-lines --view volumes-lines
same v volumes-filled --view volumes-filled
same "v s" silhouettes --view silhouettes
same "c h" counts-help --view silhouettes,counts,help
same "c h s g" truth-overlay --view truth-overlay
# Two presses of n: light 0's first counting pass, its counts in colours.
top=$list
same "g n n" step-2 --step 2
same n step-3 --step 3
same "n n" step-5 --step 5
# What the pass changed, then the stepper's other keys: one pass back, and a jump to pass 2.
same d delta-5 --view delta --step 5
same BackSpace delta-4 --view delta --step 4
same "j 2 Return" delta-2 --view delta --step 2
# Delta off, back past the first pass to live frames again, then ; for each light's shadow
# tinted.
same "d BackSpace BackSpace semicolon" tint --view tint
# The tint view off, then a still click at (100, 100): the camera line and a story a light, and
# the inspector over the frame as --view window --inspect draws it at the same pixel, rows from
# the bottom.
press "$wid" semicolon
lines_seen=$((lines_seen + 1))
wait_lines "$lines_seen" 20
xdotool mousemove --window "$wid" 100 100 click 1
lines_seen=$((lines_seen + 3))
wait_lines "$lines_seen" 20
grab inspector
held inspector --view window --inspect 100 219
close_window "$wid" 10 >/dev/null
echo "all passed"
