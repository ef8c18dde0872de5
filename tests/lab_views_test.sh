#!/usr/bin/env bash
# umbrascope-lab's views in the real window under Xvfb, grabbed from the screen: the volumes in
# their lights' colours, dashed for depth-fail, one light's alone; the lights' markers; the
# silhouette on the mesh and open edges marked; the count view as --snapshot draws it with the
# mesh's outline; the heads-up line inside a small window and hidden; the screenshot key's file
# as the window shows it; and the truth view's count: the snapshot's, nonzero for depth-pass
# with the eye moved into a volume, zero for depth-fail and auto.
# Usage: lab_views_test.sh UMBRASCOPE_LAB WM_CLOSE WINDOW_GRAB PNG_PROBE   (needs $DISPLAY)
#   With $LAB_PICTURES set to a folder, every grab is copied there to be looked at.
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
window_grab=$(realpath "$3")
probe=$(realpath "$4")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# The views' colours (src/lab/views.h, src/lab/markers.h) and the count view's (countColour).
light0=255,80,80
light1=80,110,255
rim0=128,40,40
rim1=40,55,128
marker_edge=0,0,0
marker_ring=255,255,255
marker_label=240,240,240
mesh_outline=255,255,255
silhouette=255,255,0
silhouette_edge=20,20,20
open_edge=255,40,40
truth=255,0,255
truth_boundary=150,0,150
hud_text=235,235,235

w=320
h=320
# Above the heads-up band (46 rows) at the bottom; beside and below the count legend (132 x 134).
scene_rect=0,0,$w,$((h - 48))
left_of_legend=0,0,$((w - 132)),$((h - 48))
below_legend=$((w - 132)),134,$w,$((h - 48))

expect() { printf '%s\n' "$@" >>"$work/want"; }
check()
{
    wait_lines "$(wc -l <"$work/want")" 30
    sleep 0.1
    same_output "$work/want" "$1"
}
count() { "$probe" count "$@" || fail "png_probe count $*"; }
differ() { "$probe" diff "$@" || fail "png_probe diff $*"; }

# open_lab ARGS...: the program at w x h with ARGS, its window at the screen's corner so the
# whole of it can be grabbed (freeglut puts it at -1, -1), the start-up line read.
open_lab()
{
    if [ -n "$pid" ]; then
        close_window "$wid" 10 >/dev/null
    fi
    rm -f "$work/fifo"
    : >"$work/want"
    start_program "$bin" --size ${w}x$h "$@"
    find_window 20
    xdotool windowmove "$wid" 0 0
    local deadline=$((SECONDS + 10))
    until xwininfo -id "$wid" | grep -q 'Absolute upper-left X:  0$'; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the window did not move to 0, 0"
        sleep 0.05
    done
    wait_lines 1 20
    head -n 1 "$out" >"$work/want"
    last_grab=
}

# grab NAME: the window's picture once a new frame has come and stayed (each frame's heads-up
# line differs from the last one's, by its frame time at least), as $work/NAME.png. The text of
# the heads-up line shows that a frame has been drawn at all: a loaded machine can leave the
# new window empty for a while.
grab()
{
    local deadline=$((SECONDS + 20)) previous=
    while :; do
        "$window_grab" "$wid" "$work/grab.png" || fail "window_grab failed"
        if [ -n "$previous" ] && cmp -s "$work/grab.png" "$previous" &&
            { [ -z "$last_grab" ] || ! cmp -s "$work/grab.png" "$last_grab"; } &&
            [ "$(count "$work/grab.png" $hud_text 0,$((h - 46)),$w,$h)" -gt 0 ]; then
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || fail "no new steady frame for $1 within 20 s"
        cp "$work/grab.png" "$work/previous.png"
        previous=$work/previous.png
        sleep 0.15
    done
    mv "$work/grab.png" "$work/$1.png"
    last_grab=$work/$1.png
    [ -n "${LAB_PICTURES:-}" ] && cp "$work/$1.png" "$LAB_PICTURES/"
    true
}

# key KEY LINE...: the key, then exactly these lines.
key()
{
    local k=$1
    shift
    press "$wid" "$k"
    expect "$@"
    check "after key $k"
}

# snapshot_diff ARGS...: the off-boundary count --snapshot --view diff reports for ARGS.
snapshot_diff()
{
    "$bin" --size ${w}x$h "$@" --snapshot "$work/snap.png" --view diff 2>"$work/snap.err" ||
        fail "snapshot $* failed: $(cat "$work/snap.err")"
    sed -n 's/^diff: [0-9]* pixels\{0,1\} differs\{0,1\} ([0-9.]*%), \([0-9]*\) off the boundaries$/\1/p' "$work/snap.err"
}

truth_line_for()
{
    awk -v n="$1" -v p=$((w * h)) 'BEGIN {
        printf "truth: %d %s (%.2f%%)\n", n, n == 1 ? "pixel differs" : "pixels differ", 100 * n / p }'
}

# gain A B COLOUR: how many more pixels of COLOUR picture B has than A, above the band.
gain() { echo $(($(count "$work/$2.png" "$3" $scene_rect) - $(count "$work/$1.png" "$3" $scene_rect))); }

# -- Volumes: lines in each light's colour, dashed for depth-fail, then filled --
camera=(--camera 0 4 8 0 1.5 0)
open_lab "${camera[@]}" --method zpass
grab plain_zpass
key v "volumes lines"
grab lines_zpass
red_zpass=$(gain plain_zpass lines_zpass $light0)
blue_zpass=$(gain plain_zpass lines_zpass $light1)
stray=$("$probe" other "$work/plain_zpass.png" "$work/lines_zpass.png" $light0/$light1 $scene_rect)
[ "$red_zpass" -gt 150 ] && [ "$blue_zpass" -gt 150 ] && [ "$stray" -eq 0 ] ||
    fail "zpass lines: $red_zpass pixels in light 0's colour, $blue_zpass in light 1's (want > 150 each), $stray other changes (want 0)"
ok "volumes as lines under zpass: $red_zpass pixels in light 0's colour, $blue_zpass in light 1's, nothing else changed"

key m "method zfail"
grab lines_zfail
red=$(gain plain_zpass lines_zfail $light0)
blue=$(gain plain_zpass lines_zfail $light1)
stray=$("$probe" other "$work/plain_zpass.png" "$work/lines_zfail.png" $light0/$light1/$rim0/$rim1 $scene_rect)
rims=$(($(gain plain_zpass lines_zfail $rim0) + $(gain plain_zpass lines_zfail $rim1)))
# The same lines dashed: about half their pixels; and the dark caps' rims in their own colours.
[ "$stray" -eq 0 ] && [ $((10 * red)) -lt $((8 * red_zpass)) ] && [ $((10 * red)) -gt $((2 * red_zpass)) ] &&
    [ $((10 * blue)) -lt $((8 * blue_zpass)) ] && [ $((10 * blue)) -gt $((2 * blue_zpass)) ] &&
    [ "$rims" -gt 50 ] ||
    fail "zfail lines: $red and $blue pixels in the lights' colours (want 20-80% of zpass's $red_zpass and $blue_zpass), $rims of the rims (want > 50), $stray other changes"
key a "volumes of the selected light"
grab lines_one
red_one=$(gain plain_zpass lines_one $light0)
blue_one=$(gain plain_zpass lines_one $light1)
# Light 1's lines no longer cross light 0's: as many of light 0's pixels or more.
[ "$red_one" -ge "$red" ] && [ "$blue_one" -eq 0 ] ||
    fail "light 0's volume alone: $red_one pixels in its colour (want $red or more), $blue_one in light 1's (want 0)"
key a "volumes of every light"
key v "volumes filled"
grab filled_zfail
key v "volumes off"
grab plain_zfail
lined=$(differ "$work/plain_zfail.png" "$work/lines_zfail.png" $scene_rect)
filled=$(differ "$work/plain_zfail.png" "$work/filled_zfail.png" $scene_rect)
[ "$filled" -gt $((4 * lined)) ] || fail "filled volumes change $filled pixels, lines $lined: want the sides' area"
ok "under zfail: dashed, $red and $blue pixels of zpass's $red_zpass and $blue_zpass; a: light 0's alone ($red_one, none of light 1's); filled sides change $filled pixels, lines $lined"

# -- The count view: the very picture --snapshot --view count draws, legend and band aside --
key c "counts on"
grab counts
"$bin" --size ${w}x$h "${camera[@]}" --method zfail --snapshot "$work/count_snap.png" --view count ||
    fail "count snapshot failed"
# The snapshot's picture pixel for pixel but for the mesh's outline over it.
for rect in $left_of_legend $below_legend; do
    n=$("$probe" other "$work/count_snap.png" "$work/counts.png" $mesh_outline "$rect")
    [ "$n" -eq 0 ] || fail "count view differs from the snapshot's in $n pixels of $rect, the outline aside"
done
outline=$(count "$work/counts.png" $mesh_outline $left_of_legend)
[ "$outline" -gt 60 ] || fail "only $outline pixels of the mesh's outline over the counts"
snap_outline=$(count "$work/count_snap.png" $mesh_outline $left_of_legend)
[ "$snap_outline" -gt 60 ] || fail "only $snap_outline pixels of the mesh's outline in --view count"
legend=$(differ "$work/counts.png" "$work/count_snap.png" $((w - 132)),0,$w,134)
[ "$legend" -gt 500 ] || fail "no legend in the count view's top right corner ($legend pixels changed)"
ok "count view: the snapshot's count picture pixel for pixel with the mesh's outline over it ($outline pixels; $snap_outline in the snapshot's), the legend over its corner ($legend pixels)"

# -- Truth with the eye in light 0's volume from the start: the snapshots' off-boundary counts --
key c "counts off"
inside=(--camera 0.5 0.4 -0.3 3 1 -3)
declare -A snap first
for method in zpass zfail auto; do
    snap[$method]=$(snapshot_diff "${inside[@]}" --method $method)
    [ -n "${snap[$method]}" ] || fail "no count from the $method snapshot: $(cat "$work/snap.err")"
    # The pixels it names, as the window's truth line names them.
    first[$method]=$(sed -n 's/^diff: \(first off the boundaries at .*\)$/truth: \1/p' "$work/snap.err")
done
[ "${snap[zpass]}" -gt 1000 ] || fail "the zpass snapshot from inside the volume is right: ${snap[zpass]}"
[ -n "${first[zpass]}" ] || fail "the zpass snapshot names no pixel: $(cat "$work/snap.err")"
open_lab "${inside[@]}" --method zpass
key g "truth on" "$(truth_line_for "${snap[zpass]}")" "${first[zpass]}"
# Tab magnifies the first pixel named, then the second, of all that differ off the boundaries.
at() { sed -n "s/^truth: first off the boundaries at \(([0-9]*, [0-9]*)\), \(([0-9]*, [0-9]*)\).*/\\$1/p" <<<"${first[zpass]}"; }
key Tab "magnifier at $(at 1), 1 of ${snap[zpass]} off the boundaries"
key Tab "magnifier at $(at 2), 2 of ${snap[zpass]} off the boundaries"
# A new line only when the count changed.
press "$wid" m
expect "method zfail"
[ "${snap[zfail]}" -eq "${snap[zpass]}" ] || expect "$(truth_line_for "${snap[zfail]}")" ${first[zfail]:+"${first[zfail]}"}
check "truth under zfail"
press "$wid" m
expect "method auto"
[ "${snap[auto]}" -eq "${snap[zfail]}" ] || expect "$(truth_line_for "${snap[auto]}")" ${first[auto]:+"${first[auto]}"}
check "truth under auto"
ok "truth view from inside light 0's volume: zpass ${snap[zpass]}, zfail ${snap[zfail]}, auto ${snap[auto]} pixels off the boundaries, as the snapshots count them"

# -- Into light 0's volume by the wheel and a drag: depth-pass fails, depth-fail and auto do not --
# The target is in the cube's shadow from light 0, under the cube; the eye starts 4 units off
# at its side, lit, and 15 clicks in and a drag of 20 degrees round leave it 0.82 from the
# target, inside the volume (its line to the light crosses the cube).
open_lab --camera 4.5 0.4 -0.3 0.5 0.4 -0.3 --method zpass
xdotool mousemove --window "$wid" 160 160 click --repeat 15 --delay 30 4
wait_lines 16 30
xdotool mousemove --window "$wid" 100 160 mousedown 1 mousemove --window "$wid" 120 160 \
    mousemove --window "$wid" 140 160 mouseup 1
wait_lines 17 30
cp "$out" "$work/want"
eye=$(tail -n 1 "$out")
ok "moved in: '$eye'"
press "$wid" g
wait_lines 20 30
inside_zpass=$(tail -n 2 "$out" | head -n 1 | sed -n 's/^truth: \([0-9]*\) pixels\{0,1\} differs\{0,1\} (.*)$/\1/p')
[ -n "$inside_zpass" ] && [ "$inside_zpass" -gt 1000 ] ||
    fail "zpass with the eye in the volume: '$(tail -n 2 "$out" | head -n 1)', want more than 1000 pixels"
tail -n 1 "$out" | grep -Eqx 'truth: first off the boundaries at \([0-9]+, [0-9]+\)(, \([0-9]+, [0-9]+\)){4}' ||
    fail "zpass with the eye in the volume names no five pixels: '$(tail -n 1 "$out")'"
expect "truth on" "$(tail -n 2 "$out" | head -n 1)" "$(tail -n 1 "$out")"
grab truth_zpass
magenta=$(count "$work/truth_zpass.png" $truth $scene_rect)
[ "$magenta" -gt 1000 ] || fail "only $magenta magenta pixels with zpass wrong in $inside_zpass"
key m "method zfail" "truth: 0 pixels differ (0.00%)"
grab truth_zfail
magenta=$(count "$work/truth_zfail.png" $truth $scene_rect)
[ "$magenta" -eq 0 ] || fail "$magenta magenta pixels under zfail, whose count is 0"
key m "method auto"
key g "truth off"
key g "truth on" "truth: 0 pixels differ (0.00%)"
ok "eye in the volume: zpass $inside_zpass pixels wrong off the boundaries, zfail 0, auto 0; magenta only where zpass is wrong"

# -- Silhouettes from under the floor, where only the cube is seen: on its picture, thick --
open_lab --camera 0.3 -2.5 1.2 0 2 0
grab below
background=$("$probe" pixel "$work/below.png" 2,2)
key s "silhouettes on"
grab silhouette
yellow=$(count "$work/silhouette.png" $silhouette)
apart=$("$probe" apart "$work/silhouette.png" $silhouette "$work/below.png" "$background" 3)
stray=$("$probe" other "$work/below.png" "$work/silhouette.png" $silhouette/$silhouette_edge $scene_rect)
[ "$yellow" -gt 200 ] && [ "$apart" -eq 0 ] && [ "$stray" -eq 0 ] ||
    fail "silhouette: $yellow yellow pixels (want > 200), $apart of them off the cube (want 0), $stray other changes"
edge=$(count "$work/silhouette.png" $silhouette_edge $scene_rect)
[ "$edge" -gt 100 ] || fail "only $edge pixels of the silhouette's dark edge"
ok "silhouette of light 0: $yellow pixels, every one within 3 of the cube's picture, in a dark edge of $edge, nothing else changed"

# -- Light markers: both lights in view, a 7-pixel square each, the selected one ringed --
open_lab --camera 0 3 14 0 3 0
grab markers
key k "markers off"
grab no_markers
red=$(gain no_markers markers $light0)
blue=$(gain no_markers markers $light1)
ring=$(gain no_markers markers $marker_ring)
labels=$(gain no_markers markers $marker_label)
stray=$("$probe" other "$work/no_markers.png" "$work/markers.png" $light0/$light1/$marker_edge/$marker_ring/$marker_label $scene_rect)
[ "$red" -eq 49 ] && [ "$blue" -eq 49 ] && [ "$ring" -eq 104 ] && [ "$labels" -gt 20 ] && [ "$stray" -eq 0 ] ||
    fail "markers: $red and $blue pixels in the lights' colours (want 49 each), a ring of $ring (want 104), labels of $labels (want more than 20), $stray other changes (want 0)"
key l "selected light 1"
key 2 "light 1 off"
key k "markers on"
grab markers_one
red=$(gain no_markers markers_one $light0)
blue=$(gain no_markers markers_one $light1)
ring=$(gain no_markers markers_one $marker_ring)
# Light 1 off: hollow, 11 x 11 less its 7 x 7 middle.
[ "$red" -eq 49 ] && [ "$blue" -eq 72 ] && [ "$ring" -eq 104 ] ||
    fail "light 1 off and selected: $red pixels of light 0's marker (want 49), $blue of light 1's (want 72), a ring of $ring (want 104)"
ok "markers: a 7 x 7 square in each light's colour, labelled, the selected one in a ring of 104 pixels; hollow (72 pixels) for a light that is off; k hides them"

# -- The heads-up line inside a small window, even with the truth view's count; b hides it --
band=0,$((h - 46)),$w,$h
key g "truth on" "$(truth_line_for 0)"
grab hud_truth
text=$(count "$work/hud_truth.png" $hud_text $band)
right=$(count "$work/hud_truth.png" $hud_text $((w - 5)),$((h - 46)),$w,$h)
above=$(count "$work/hud_truth.png" $hud_text 0,0,$w,$((h - 46)))
[ "$text" -gt 300 ] && [ "$right" -eq 0 ] && [ "$above" -eq 0 ] ||
    fail "heads-up at ${w}x$h: $text text pixels in the band (want > 300), $right at its right edge and $above above it (want 0)"
key b "heads-up off"
deadline=$((SECONDS + 20))
until "$window_grab" "$wid" "$work/no_hud.png" && [ "$(count "$work/no_hud.png" $hud_text $band)" -eq 0 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the heads-up line still shows 20 s after b"
    sleep 0.15
done
key b "heads-up on"
key g "truth off"
ok "heads-up at ${w}x$h with the truth count: $text text pixels, all inside the band and clear of its right edge; b hides it"

# -- The screenshot key: the window as it shows, in a file of the working folder --
cd "$work" || fail "no folder $work"
open_lab --camera 0 3 14 0 3 0
grab before_shot
press "$wid" p
wait_lines 2 20
shot=$(tail -n 1 "$out")
[[ $shot =~ ^screenshot\ $work/umbrascope-lab-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] ||
    fail "p printed '$shot', want 'screenshot $work/umbrascope-lab-YYYYMMDD-HHMMSS.png'"
expect "$shot"
shot=${shot#screenshot }
deadline=$((SECONDS + 20))
until [ -f "$shot" ] && "$probe" pixel "$shot" 0,0 >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no readable $shot 20 s after p"
    sleep 0.1
done
last_grab=
grab after_shot
n=$(differ "$work/after_shot.png" "$shot" 0,0,$w,$h)
[ "$n" -eq 0 ] || fail "the screenshot differs from the window in $n pixels"
check "p"
cd - >/dev/null || true
ok "p: '$(tail -n 1 "$out")', the window's ${w}x$h pixels exactly"

# -- Open edges: a box with no lid, its rim in the open-edge colour --
cat >"$work/box.off" <<'EOF'
OFF
8 5 0
-1 0 -1
1 0 -1
1 0 1
-1 0 1
-1 1 -1
1 1 -1
1 1 1
-1 1 1
4 0 1 2 3
4 0 4 5 1
4 1 5 6 2
4 2 6 7 3
4 3 7 4 0
EOF
open_lab --mesh "$work/box.off" --camera 0 5 4 0 1 0
grep -q ', open, method auto' "$out" || fail "the box is not said to be open: $(head -n 1 "$out")"
grep -q 'is not closed' "$err" && fail "a warning for the open box: $(cat "$err")"
grab box
key s "silhouettes on"
grab box_edges
red=$(count "$work/box_edges.png" $open_edge $scene_rect)
[ "$red" -gt 200 ] || fail "only $red pixels in the open-edge colour for the box's rim"
ok "open box: its rim's 4 open edges in $red pixels of their own colour"
close_window "$wid" 10
