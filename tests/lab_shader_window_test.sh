#!/usr/bin/env bash
# umbrascope-lab's window in the shader pipeline under Xvfb: its start-up line and title, F2
# switching to the fixed pipeline and back with their lines and titles, the frames the two
# draw of the same scene, alike but for rounding above the heads-up line, and a stepped frame.
# Usage: lab_shader_window_test.sh UMBRASCOPE_LAB PNG_PROBE   (needs $DISPLAY; see with_xvfb.sh)
set -u
bin=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# wait_title TITLE SECONDS: until the window's title is TITLE.
wait_title()
{
    local deadline=$((SECONDS + $2))
    until [ "$(xdotool getwindowname "$wid")" = "$1" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "title '$(xdotool getwindowname "$wid")', want '$1'"
        sleep 0.05
    done
    ok "title '$1'"
}

# shot: presses p and sets png to the screenshot it names, once written.
shot()
{
    local before
    before=$(lines)
    press "$wid" p
    wait_lines $((before + 1)) 20
    png=$(tail -n 1 "$out" | sed -n 's/^screenshot //p')
    [ -n "$png" ] || fail "p printed '$(tail -n 1 "$out")'"
    local deadline=$((SECONDS + 20))
    until [ -s "$png" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no screenshot $png after 20 s"
        sleep 0.05
    done
    sleep 0.2
}

# key KEY LINE: KEY prints LINE.
key()
{
    local before
    before=$(lines)
    press "$wid" "$1"
    wait_lines $((before + 1)) 20
    [ "$(tail -n 1 "$out")" = "$2" ] || fail "$1 printed '$(tail -n 1 "$out")', want '$2'"
    ok "$1: '$2'"
}

cd "$work" || exit 1
start_program "$bin" --pipeline shaders --size 300x300
find_window 20
wait_lines 1 20
want="lab: cube, 6 polygons, closed, method auto, 2 lights, pipeline shaders"
[ "$(head -n 1 "$out")" = "$want" ] || fail "start-up line '$(head -n 1 "$out")', want '$want'"
ok "start-up line: $want"
wait_title "Umbrascope lab - cube - auto - shaders" 10

shot
shaders=$png
key F2 "pipeline fixed"
wait_title "Umbrascope lab - cube - auto" 10
shot
fixed=$png
key F2 "pipeline shaders"
wait_title "Umbrascope lab - cube - auto - shaders" 10

# Above the heads-up line's three lines (its band is under 50 pixels at this size), at most
# 0.05% of the pixels more than 8 levels apart (the fixed frame holds both shadows, so the
# shaders' does); and the frames are no plain pictures alike: the background covers a part.
far=$("$probe" beyond "$shaders" "$fixed" 8 0,0,300,250)
[ "$far" -le 37 ] || fail "$far pixels of 75000 more than 8 levels apart between the pipelines"
ok "$far pixels more than 8 levels apart between the pipelines' frames"
background=$("$probe" pixel "$fixed" 150,5)
sky=$("$probe" count "$shaders" "$background" 0,0,300,250)
if [ "$sky" -le 10000 ] || [ "$sky" -ge 60000 ]; then
    fail "$sky pixels of the background colour"
fi
lit=$("$probe" diff "$shaders" "$fixed" 0,250,300,300)
[ "$lit" -gt 0 ] || fail "the heads-up lines are the same: the shaders' says nothing of them"
ok "the heads-up line differs at $lit pixels; $sky of the background above it"

# The panes (w) drawn by the shaders, each the shader snapshot's pane of its method or view
# between the window's labels along the top and the snapshot's heads-up band; with the volumes
# as lines, which the shaders draw as their own triangles, not as the fixed pipeline's quads.
key v "volumes lines"
key w "panes on: zpass, zfail, truth"
shot
"$bin" --pipeline shaders --size 300x300 --panes zpass,zfail,truth --view volumes-lines \
    --snapshot "$work/panes.png" 2>"$work/err" || fail "--panes: $(cat "$work/err")"
for k in 0 1 2; do
    # Under the label's 20 rows, above the snapshot's six lines of heads-up band in a pane.
    rect=$((k * 100)),20,$((k * 100 + 100)),220
    far=$("$probe" beyond "$png" "$work/panes.png" 8 "$rect")
    [ "$far" -le 10 ] || fail "pane $k: $far pixels more than 8 levels apart from the snapshot's"
done
ok "3 panes, each as the shader snapshot's pane"

key w "panes off"
key v "volumes filled"
key v "volumes off"

# The stepper steps the shaders' own frame: at step 2 (light 0's first counting pass, its
# counts shown) the window's frame is the snapshot's of that step under the list of passes
# (whose fragment counts may differ by one between the window and the snapshot), and not the
# whole frame.
for k in 1 2; do
    before=$(lines)
    press "$wid" n
    wait_lines $((before + 1)) 20
    case $(tail -n 1 "$out") in
    "step $k of 7: "*) ;;
    *) fail "n printed '$(tail -n 1 "$out")', want step $k of 7" ;;
    esac
done
shot
"$bin" --pipeline shaders --size 300x300 --snapshot "$work/step2.png" --step 2 2>"$work/err" ||
    fail "--step 2: $(cat "$work/err")"
far=$("$probe" beyond "$png" "$work/step2.png" 8 0,105,300,250)
[ "$far" -le 22 ] || fail "step 2: $far pixels more than 8 levels apart from the snapshot's"
whole=$("$probe" beyond "$png" "$shaders" 8 0,0,300,250)
[ "$whole" -gt 7500 ] || fail "step 2: only $whole pixels apart from the whole frame"
ok "step 2 as the snapshot draws it ($far pixels apart), $whole pixels apart from the whole frame"

press "$wid" q
finish
