#!/usr/bin/env bash
# umbrascope-lab on scene files made here: --check reports each object as it reports one mesh,
# with its status; a scene that cannot be used gets one line naming the scene, the object and
# the field, nothing on stdout and status 2, before anything is drawn.
# Usage: lab_scene_check_test.sh LAB_BINARY
set -u
lab=$(realpath "$1")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
trap cleanup EXIT
cd "$work" || exit 1
# No samples folder: every mesh comes from the scene's own.
export XDG_CACHE_HOME=$work/cache

mkdir scene elsewhere
printf 'OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n' >scene/tetra.off
printf 'OFF\n4 1 0\n0 0 0\n1 0 0\n1 0 1\n0 0 1\n4 0 3 2 1\n' >scene/quad.off
cp scene/tetra.off elsewhere/tetra.off
ln -s ../elsewhere/tetra.off scene/link.off
echo '{"objects": [{"mesh": "tetra.off"}, {"mesh": "tetra.off", "position": [2, 0, 0]}]}' >scene/closed.json
echo '{"objects": [{"mesh": "tetra.off"}, {"mesh": "quad.off", "size": 3}]}' >scene/open.json

# FILE | status | stdout lines "object N: NAME" in order
check_cases=(
    "scene/closed.json|0|object 0: tetra.off,object 1: tetra.off"
    "scene/open.json|1|object 0: tetra.off,object 1: quad.off"
)
for case_ in "${check_cases[@]}"; do
    IFS='|' read -r file want_status want_objects <<<"$case_"
    "$lab" --check "$file" >out 2>err
    status=$?
    objects=$(grep '^object ' out | paste -sd, -)
    reports=$(grep -c '^closed: ' out)
    if [ "$status" -ne "$want_status" ] || [ -s err ] || [ "$objects" != "$want_objects" ] ||
        [ "$reports" -ne 2 ]; then
        bad "--check $file: status $status, objects '$objects', $reports reports, stderr: $(cat err)"
    else
        ok "--check $file: status $status, $objects"
    fi
done

# Each refusal: one line on stderr, nothing on stdout, status 2, with --check and when drawing.
printf '{"objects": [{"mesh": "tetra.off", "size": -1}]}' >scene/size.json
printf '{"objects": [{"mesh": "link.off"}]}' >scene/link.json
printf '{"objects": [{"mesh": "../elsewhere/tetra.off"}]}' >scene/up.json
printf '{"objects": [{"mesh": "none.off"}]}' >scene/none.json
printf '{"objects": [\n{"mesh": "tetra.off"}' >scene/cut.json
printf '{"objects": [{"mesh": "tetra.off"}, {"mesh": "closed.json"}]}' >scene/notmesh.json
# FILE | what the line must say after "umbrascope-lab: FILE: "
refusals=(
    "scene/size.json|object 0: size: must be a number above 0 and at most 1e\+06$"
    "scene/link.json|object 0: mesh: 'link.off' leads outside the folder scene$"
    "scene/up.json|object 0: mesh: '../elsewhere/tetra.off' must be a name relative to the scene's folder, without '..'$"
    "scene/none.json|object 0: mesh: 'none.off' is in neither the scene's folder scene nor the samples folder /"
    "scene/cut.json|line 2: expected ',' or ']'$"
    "scene/notmesh.json|object 1: mesh: "
    "scene/missing.json|cannot be opened$"
)
for case_ in "${refusals[@]}"; do
    file=${case_%%|*}
    want=${case_#*|}
    for mode in check snapshot; do
        if [ "$mode" = check ]; then
            "$lab" --check "$file" >out 2>err
        else
            "$lab" --scene "$file" --snapshot out.png >out 2>err
        fi
        status=$?
        first=$(head -n 1 err)
        if [ "$status" -ne 2 ] || [ -s out ] || [ "$(wc -l <err)" -ne 1 ] ||
            ! grep -qE "^umbrascope-lab: $file: $want" <<<"$first" || [ -e out.png ]; then
            bad "$mode $file: status $status, stdout $(wc -c <out) bytes, stderr: $(cat err)"
        else
            ok "$mode $file: '$first'"
        fi
    done
done

# A snapshot may not replace the scene file or an object's mesh, whatever their names.
cp scene/closed.json scene/shot.png
cp scene/tetra.off scene/tetra.png
echo '{"objects": [{"mesh": "tetra.png"}, {"mesh": "quad.off"}]}' >scene/png.json
for case_ in "shot.png|scene/shot.png|it is one of the mesh's own files" \
    "png.json|scene/tetra.png|it is the mesh file"; do
    IFS='|' read -r file target want <<<"$case_"
    before=$(md5sum <"$target")
    "$lab" --scene "scene/$file" --snapshot "$target" >out 2>err
    status=$?
    if [ "$status" -ne 2 ] || [ "$(md5sum <"$target")" != "$before" ] ||
        ! grep -q "refused as the snapshot's file: $want$" err; then
        bad "--scene $file --snapshot $target: status $status, stderr: $(cat err)"
    else
        ok "--scene $file --snapshot $target: refused, '$want'"
    fi
done

finish
