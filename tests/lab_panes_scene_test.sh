#!/usr/bin/env bash
# A scene's object moved in the window while it is split into panes: every pane draws it where
# it now is, and the truth pane casts it where it now is. The window's panes
# must equal, within 1%, the snapshot's panes of a scene file that places the object there (but
# for the selected object's outline, which only the window draws).
# Usage: lab_panes_scene_test.sh UMBRASCOPE_LAB WM_CLOSE WINDOW_GRAB   (needs $DISPLAY)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
window_grab=$(realpath "$3")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

w=400
h=200
label=20 # the panes' labels along the top, in rows
band=64  # the snapshot's heads-up band, which the window's panes have none of
# A cube, counter-clockwise seen from outside.
cat >"$work/cube.off" <<'MESH'
OFF
8 6 0
-1 -1 -1
1 -1 -1
1 1 -1
-1 1 -1
-1 -1 1
1 -1 1
1 1 1
-1 1 1
4 0 3 2 1
4 4 5 6 7
4 0 1 5 4
4 2 3 7 6
4 1 2 6 5
4 0 4 7 3
MESH
scene()
{
    printf '{"objects": [{"mesh": "cube.off", "position": [%s, 0, 0], "size": 1},\n' "$1"
    printf '  {"mesh": "cube.off", "position": [1.5, 0, -1.5], "size": 0.8}],\n'
    printf ' "lights": [[-3, 5, 1], [3, 6, -2]],\n'
    printf ' "camera": {"eye": [0, 4, 6], "target": [0, 0.5, 0]}}\n'
}
scene -1 >"$work/start.json"

start_program "$bin" --scene "$work/start.json" --size ${w}x$h --panes zpass,truth
find_window 20
move_to_origin
# The start line and one line per object.
wait_lines 3 20
press "$wid" bracketright
press "$wid" shift+Right shift+Right shift+Right shift+Right
wait_lines 8 20
moved=$(lab_lines "$out" | sed -n 8p)
x=$(sed -nE 's/^object 0 at \(([-0-9.]+), .*/\1/p' <<<"$moved")
[ -n "$x" ] || fail "no moved object's line: '$moved'"
steady_grab moved

scene "$x" >"$work/moved.json"
"$bin" --scene "$work/moved.json" --size ${w}x$h --panes zpass,truth --view window \
    --snapshot "$work/snap.png" 2>"$work/snap.err" || fail "snapshot: $(cat "$work/snap.err")"
rows=$((h - label - band))
pane_w=$((w / 2))
for k in 0 1; do
    left=$((k * pane_w))
    convert "$work/moved.png" -crop ${pane_w}x$rows+$left+$label +repage "$work/win_$k.png"
    convert "$work/snap.png" -crop ${pane_w}x$rows+$left+$label +repage "$work/snap_$k.png"
    # The selected object's outline, which the snapshot selects none for, taken from the window.
    convert "$work/win_$k.png" -fill black +opaque "rgb(80,230,255)" \
        -fill white -opaque "rgb(80,230,255)" "$work/outline_$k.png"
    convert "$work/snap_$k.png" "$work/win_$k.png" "$work/outline_$k.png" -composite \
        "$work/snap_$k.png"
    far=$(compare -metric AE -fuzz 1% "$work/win_$k.png" "$work/snap_$k.png" null: 2>&1)
    [ "$far" = 0 ] || fail "pane $k after the move: the window and the snapshot differ in $far pixels"
done
ok "an object moved under panes: each pane draws it, and truth casts it, where it now is"

close_window "$wid" 10 >/dev/null
echo "all passed"
