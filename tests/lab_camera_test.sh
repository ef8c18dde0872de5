#!/usr/bin/env bash
# The lab's command-line camera and lights on real Mesa: a view straight down the y axis draws
# a real frame that agrees with truth (before, its view matrix was not a number and the frame
# blank); a light at the edge of the stated range agrees with truth; --no-fit says when the
# eye is inside the mesh's box and refuses coordinates beyond the range.
# Usage: lab_camera_test.sh LAB_BINARY PNG_PROBE   (under an X server: tests/with_xvfb.sh)
set -u
lab=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
cd "$work" || exit 1

# The top view: the fitted cube (x, z within -1..1, y 1..3) fills the middle of the frame, the
# floor its corners; the stencil result agrees with truth off the boundaries.
"$lab" --camera 0 6 0 0 0 0 --snapshot top.png 2>err
status=$?
middle=$("$probe" pixel top.png 300,300 2>&1)
corner=$("$probe" pixel top.png 5,5 2>&1)
if [ "$status" -ne 0 ] || [ "$middle" = "$corner" ]; then
    bad "top view: status $status, middle $middle, corner $corner: $(grep -v ATTENTION err | head -n 1)"
else
    ok "top view: the cube $middle in the middle, the floor $corner at a corner"
fi
for method in zpass zfail; do
    "$lab" --camera 0 6 0 0 0 0 --method "$method" --view diff --snapshot diff.png 2>err
    status=$?
    line=$(grep '^diff: ' err)
    if [ "$status" -ne 0 ] || ! grep -q ', 0 off the boundaries$' <<<"$line"; then
        bad "top view, $method, against truth: status $status, '$line'"
    else
        ok "top view, $method, against truth: '$line'"
    fi
done

# A light at the edge of the range (beyond it, the command line refuses it, as Embree takes no
# ray of 1e19 or more). Depth-fail from outside every volume agrees with truth off the
# boundaries.
"$lab" --light 1e9 1e9 1e9 --method zfail --view diff --snapshot far.png 2>err
status=$?
line=$(grep '^diff: ' err)
if [ "$status" -ne 0 ] || ! grep -q ', 0 off the boundaries$' <<<"$line"; then
    bad "a light at (1e9, 1e9, 1e9): status $status, '$line' $(grep -v ATTENTION err | head -n 1)"
else
    ok "a light at (1e9, 1e9, 1e9): '$line'"
fi

# --no-fit: the file's coordinates as they are.
printf 'OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n%s\n' \
    $'4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 0 4 7 3\n4 1 2 6 5' >cube.off
sed 's/^1 /1e10 /' cube.off >far.off
"$lab" --mesh cube.off --no-fit --camera 0.5 0.5 0.5 3 0.5 0.5 --snapshot inside.png 2>err
status=$?
if [ "$status" -ne 0 ] ||
    ! grep -qx "umbrascope-lab: warning: the eye (0.5, 0.5, 0.5) is inside the mesh's box, (0, 0, 0) to (1, 1, 1), which --no-fit leaves where the file puts it" err; then
    bad "--no-fit, the eye inside: status $status, stderr: $(grep -v ATTENTION err | head -n 2)"
else
    ok "--no-fit, the eye inside: status 0 and the warning"
fi
"$lab" --mesh cube.off --no-fit --snapshot outside.png 2>err
if grep -q warning err; then
    bad "--no-fit, the eye outside: $(grep warning err)"
else
    ok "--no-fit, the eye outside: no warning"
fi
"$lab" --mesh far.off --no-fit --snapshot far.png >out 2>err
status=$?
if [ "$status" -ne 2 ] || [ "$(grep -vc ATTENTION err)" -ne 1 ] ||
    ! grep -q '^umbrascope-lab: far.off: with --no-fit its coordinates must lie within the lab.s range, -1e9 to 1e9; it reaches 1e+10$' err; then
    bad "--no-fit beyond the range: status $status, stderr: $(head -n 2 err)"
else
    ok "--no-fit beyond the range: status 2, '$(cat err)'"
fi

finish
