#!/usr/bin/env bash
# umbrascope-lab --snapshot --inspect, end to end with no X server: the README's worked example
# read through the inspector (depth-pass one short from inside light 0's volume, depth-fail
# right), one story a light that is on, and the picture marked at the pixel and nowhere else.
# Usage: lab_pixel_story_snapshot_test.sh LAB_BINARY PNG_PROBE MESH_DIR
set -u
lab=$(realpath "$1")
probe=$(realpath "$2")
meshes=$3
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
cd "$work" || exit 1
[ -f "$meshes/bunny00.off" ] || { echo "no bunny00.off in $meshes: skipped"; exit 77; }

# inspect NAME METHOD [ARGS...]: the worked example's pixel (160, 30), on the floor in light
# 0's shadow off truth's boundaries, into NAME.png and NAME.json.
example=(--mesh "$meshes/bunny00.off" --size 320x240 --camera 0.5 0.4 -0.3 3 1 -3)
inspect()
{
    local name=$1 method=$2
    shift 2
    env -u DISPLAY "$lab" "${example[@]}" --method "$method" --snapshot "$name.png" \
        --inspect 160 30 "$@" >"$name.json" 2>"$name.err" || fail "$name: status $?: $(cat "$name.err")"
}
# has NAME LIGHT PATTERN...: light LIGHT's line of NAME.json holds each pattern.
has()
{
    local name=$1 light=$2
    shift 2
    local line
    line=$(grep "^{\"pixel\": \[160, 30\], \"light\": $light, " "$name.json")
    for pattern in "$@"; do
        printf '%s\n' "$line" | grep -q -- "$pattern" || bad "$name, light $light: no '$pattern' in $line"
    done
}

inspect zpass zpass
[ "$(wc -l <zpass.json)" -eq 2 ] || fail "zpass: $(wc -l <zpass.json) lines, want one a light"
has zpass 0 '"counted": "zpass", "two_sided": false' '"surface": "floor", "polygon": null' \
    '"count": 0, "sum": 0, "agrees": true, "eye_inside": 1, "entered_by": [0-9][0-9]*, "shadowed": false, "truth": "shadow", "blocker": [0-9]' \
    '"boundary": false}$' \
    '"face": "side", "edge": \[[0-9]*, [0-9]*\], "facing": "front", "sign": 1, "pass": 2, "counted": false, "why": "behind the eye"' \
    '"face": "side", "edge": \[[0-9]*, [0-9]*\], "facing": "back", "sign": -1, "pass": 3, "counted": true, "why": "in front of the surface"' \
    '"passes": \[{"pass": 2, "count": [1-9][0-9]*}, {"pass": 3, "count": 0}\]'
has zpass 1 '"counted": "zpass"' '"agrees": true' '"eye_inside": 0, "entered_by": null, "shadowed": false, "truth": "lit"'
ok "zpass: lit where truth is in shadow, the eye inside 1 volume, the face it went in by behind the eye"

inspect zfail zfail
has zfail 0 '"counted": "zfail"' '"count": 1, "sum": 1, "agrees": true, "eye_inside": 1, "entered_by": null, "shadowed": true, "truth": "shadow"' \
    '"face": "side", "edge": \[[0-9]*, [0-9]*\], "facing": "front", "sign": -1, "pass": 3, "counted": false, "why": "in front of the surface"' \
    '"face": "dark cap", "polygon": [0-9]*, "facing": "back", "sign": 1, "pass": 2, "counted": true'
ok "zfail: shadowed as truth is, its sides in front of the floor not counted, its dark cap behind it counted"

inspect zpplus zpplus --two-sided
has zpplus 0 '"counted": "zpplus", "two_sided": true' '"agrees": true, "eye_inside": 1, "entered_by": null, "shadowed": true' \
    '"face": "light cap", "polygon": [0-9]*, "facing": "front", "sign": 1, "pass": 2, "counted": true, "why": "start"'
ok "zpplus two-sided: its start counts the light cap between the light and the near plane"

# One light on: one story.
env -u DISPLAY "$lab" "${example[@]}" --light -3 6 2 --snapshot one.png --inspect 5 5 >one.json ||
    fail "one light: status $?"
[ "$(wc -l <one.json)" -eq 1 ] && grep -q '^{"pixel": \[5, 5\], "light": 0, ' one.json ||
    bad "one light: $(cat one.json)"
ok "one light, one story"

# The picture: the shaded frame but for the ring round (160, 30), row 209 from the top.
env -u DISPLAY "$lab" "${example[@]}" --method zpass --snapshot plain.png || fail "plain snapshot"
ring=156,205,165,214
all=$("$probe" diff plain.png zpass.png) || fail "png_probe diff"
inside=$("$probe" diff plain.png zpass.png $ring) || fail "png_probe diff"
white=$("$probe" count zpass.png 255,255,255 $ring) || fail "png_probe count"
black=$("$probe" count zpass.png 0,0,0 $ring) || fail "png_probe count"
[ "$all" -eq "$inside" ] && [ "$inside" -gt 0 ] || bad "$all pixels changed, $inside of them by the ring"
[ "$white" -ge 24 ] && [ "$black" -ge 32 ] || bad "the ring: $white white and $black black pixels"
ok "the picture is the frame with a white ring in a black one round the pixel ($inside pixels)"
finish
