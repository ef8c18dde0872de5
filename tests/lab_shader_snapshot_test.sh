#!/usr/bin/env bash
# umbrascope-lab --pipeline shaders --snapshot with no X server: its diff lines against truth,
# its shaded frame against the fixed pipeline's, and the shadow map's.
# Usage: lab_shader_snapshot_test.sh UMBRASCOPE_LAB PNG_PROBE
set -u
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
finish
