#!/usr/bin/env bash
# The window split into panes (--panes, w) under Xvfb: each method's pane is the snapshot's
# window frame of that method at the pane's width, pixel for pixel within 1%, between its label
# along the top and the heads-up band (which the panes have none of); each pane has its label;
# w turns the split off and on again.
# Usage: lab_panes_window_test.sh UMBRASCOPE_LAB WM_CLOSE WINDOW_GRAB PNG_PROBE   (needs $DISPLAY)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
window_grab=$(realpath "$3")
probe=$(realpath "$4")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

w=480
h=240
panes=zpass,zfail+two-sided,auto
pane_w=$((w / 3))
label=20 # the label's band along the top, in rows
band=64  # the heads-up band of the snapshot's window frame, up to four lines in a pane, in rows
scene=(--camera 3 4 6 0 1.2 0 --size ${w}x$h)

start_program "$bin" "${scene[@]}" --panes "$panes"
find_window 20
move_to_origin
wait_lines 1 20
steady_grab split

"$bin" "${scene[@]}" --panes "$panes" --view window --snapshot "$work/snap.png" \
    2>"$work/snap.err" || fail "snapshot: $(cat "$work/snap.err")"
rows=$((h - label - band))
for k in 0 1 2; do
    left=$((k * pane_w))
    convert "$work/split.png" -crop ${pane_w}x$rows+$left+$label +repage "$work/win_$k.png"
    convert "$work/snap.png" -crop ${pane_w}x$rows+$left+$label +repage "$work/snap_$k.png"
    far=$(compare -metric AE -fuzz 1% "$work/win_$k.png" "$work/snap_$k.png" null: 2>&1)
    [ "$far" = 0 ] || fail "pane $k: the window and the snapshot differ in $far pixels"
    # The label's letters, in the text's colour, in the pane's top left corner.
    letters=$("$probe" count "$work/split.png" 235,235,235 $left,0,$((left + 90)),$label) ||
        fail "png_probe count"
    [ "$letters" -gt 10 ] || fail "pane $k: no label ($letters pixels of its colour)"
done
ok "3 panes: each the snapshot's frame of its method between its label and the heads-up band"

# last_line N WANT: stdout's Nth line, once it is there, must be WANT.
last_line()
{
    wait_lines "$1" 20
    [ "$(lab_lines "$out" | sed -n "$1p")" = "$2" ] || fail "line $1: want '$2'"
}

press "$wid" w
last_line 2 "panes off"
steady_grab whole
[ "$("$probe" diff "$work/split.png" "$work/whole.png")" -gt 1000 ] ||
    fail "w: the frame did not change"
press "$wid" w
last_line 3 "panes on: zpass, zfail+two-sided, auto"
steady_grab again
cmp -s "$work/split.png" "$work/again.png" || fail "w twice: not the split frame again"
ok "w: the split off, then on again as it was"

close_window "$wid" 10 >/dev/null
echo "all passed"
