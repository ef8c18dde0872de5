#!/usr/bin/env bash
# umbrascope-lab --pipeline shaders --snapshot with no X server: its diff lines against truth,
# its shaded frame against the fixed pipeline's, and the shadow map's.
# Usage: lab_shader_snapshot_test.sh UMBRASCOPE_LAB PNG_PROBE
set -u
declare -A changed
bin=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# snap FILE ARGS...: a 300x300 snapshot to FILE, its stderr in $work/err; fails on status.
snap()
{
    local file=$1
    shift
    "$bin" --size 300x300 --snapshot "$file" "$@" 2>"$work/err" ||
        fail "$* ended with status $?: $(cat "$work/err")"
    [ -s "$file" ] || fail "$*: no $file"
}

# Each light of the cube, counted by the shaders' volumes: as truth has it off its boundaries.
for light in 0 1; do
    for method in zpass zfail; do
        snap "$work/diff.png" --pipeline shaders --method "$method" --view diff --mask-light "$light"
        grep -qE '^diff: [0-9]+ pixels? differs? \([0-9.]+%\), 0 off the boundaries$' "$work/err" ||
            fail "light $light, $method: $(cat "$work/err")"
    done
done
ok "the shaders' masks of both lights, zpass and zfail, as truth off its boundaries"

snap "$work/map.png" --method shadowmap --shadowmap-size 1024 --view diff
line=$(cat "$work/err")
[[ $line =~ ^diff:\ [0-9]+\ pixels?\ differs?\ .*,\ ([0-9]+)\ off\ the\ boundaries$ ]] ||
    fail "shadow map: '$line'"
[ "${BASH_REMATCH[1]}" -le 10 ] || fail "shadow map: $line"
ok "shadow map: $line"

snap "$work/fixed.png"
snap "$work/shaders.png" --pipeline shaders
far=$("$probe" beyond "$work/fixed.png" "$work/shaders.png" 8)
[ "$far" -le 45 ] || fail "$far of 90000 pixels more than 8 levels apart between the pipelines"
ok "shaded frames: $far pixels more than 8 levels apart"
# The window's views drawn by the shaders' window frame, against the fixed pipeline's, above
# the heads-up band (its lines name the pipeline): the views both draw alike agree as the
# shaded frames do and change as many pixels of the plain frame, but for the pixels that
# differ from truth (45, 0.05% of them); the volumes, extruded apart, cover the same pixels
# filled and draw nothing but the lights' colours as lines.
band=0,0,300,258
camera=(--camera 3 4 6 0 1.2 0)
for p in fixed shaders; do
    snap "$work/$p-window.png" --pipeline "$p" "${camera[@]}" --view window
done
for view in window silhouettes counts truth-overlay counts,truth-overlay help tint \
    silhouettes,help volumes-filled volumes-lines; do
    for p in fixed shaders; do
        snap "$work/$p.png" --pipeline "$p" "${camera[@]}" --view "$view"
        changed[$p]=$("$probe" diff "$work/$p-window.png" "$work/$p.png" "$band")
    done
    case $view in
    volumes-filled)
        if [ "${changed[shaders]}" -lt $((changed[fixed] * 99 / 100)) ] ||
            [ "${changed[shaders]}" -gt $((changed[fixed] * 101 / 100)) ] ||
            [ "${changed[fixed]}" -eq 0 ]; then
            fail "$view: the shaders' volumes change ${changed[shaders]} pixels, the fixed ${changed[fixed]}"
        fi
        ;;
    volumes-lines)
        stray=$("$probe" other "$work/shaders-window.png" "$work/shaders.png" 255,80,80/80,110,255 "$band")
        red=$("$probe" count "$work/shaders.png" 255,80,80 "$band")
        blue=$("$probe" count "$work/shaders.png" 80,110,255 "$band")
        if [ "$stray" -ne 0 ] || [ "$red" -eq 0 ] || [ "$blue" -eq 0 ]; then
            fail "$view: $stray pixels changed in no light's colour, $red in light 0's, $blue in light 1's"
        fi
        ;;
    *)
        far=$("$probe" beyond "$work/fixed.png" "$work/shaders.png" 8 "$band")
        [ "$far" -le 45 ] || fail "$view: $far pixels more than 8 levels apart between the pipelines"
        apart=$((changed[shaders] - changed[fixed]))
        [ "${apart#-}" -le 45 ] ||
            fail "$view: it changes ${changed[shaders]} pixels of the shaders' frame, ${changed[fixed]} of the fixed"
        ;;
    esac
done
ok "the window's views of both pipelines, above the heads-up band"

# The frame stepped pass by pass, and its counts and delta views: the shaders' as the fixed
# pipeline's, the list of passes and the counts as they stand after each pass.
for step in "zpass 1" "zpass 2" "zpass 3" "zpass 4" "zpass 6" "zpass 7" "zfail 2 delta" \
    "zfail 3 delta" "zfail 4 counts" "zpplus 2" "zpplus 5 delta"; do
    read -r method k view <<<"$step"
    for p in fixed shaders; do
        snap "$work/$p.png" --pipeline "$p" "${camera[@]}" --method "$method" --step "$k" \
            --view "${view:-window}"
    done
    far=$("$probe" beyond "$work/fixed.png" "$work/shaders.png" 8 "$band")
    [ "$far" -le 45 ] || fail "step $step: $far pixels more than 8 levels apart between the pipelines"
done
ok "the frame stepped in both pipelines, above the heads-up band"
finish
