#!/usr/bin/env bash
# umbrascope-lab --check against the tests' own OFF counter (off_count.awk): every line of the
# report but the timing, and the exit status (0 closed, 1 not closed), on two fixtures made here
# and on every OFF file Debian's libcgal-demo ships; then every file of Debian's
# assimp-testmodels (about 600, in some 40 formats), each of which must end within seconds and a
# memory bound with status 0, 1 or 2 and, for 2, one line.
# Usage: mesh_check_test.sh LAB_BINARY MESH_DIR [MODELS_DIR LIMITED_RUN]
#   (MESH_DIR: from scripts/fetch_meshes.sh, MODELS_DIR from scripts/fetch_testmodels.sh)
# Exit status: 0 all agree, 1 any disagreement, 77 (skipped) when MESH_DIR holds no meshes.
set -u
lab=$(realpath "$1")
mesh_dir=$2
models_dir=${3:-}
limited_run=${4:-}
counter=$(realpath "$(dirname "$0")/off_count.awk")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# check NAME FILE: the lab's report of FILE against the counter's; both kept as NAME.lab and
# NAME.want in the work folder.
check() {
    local name=$1 file=$2
    local want=$work/$name.want out=$work/$name.lab err=$work/$name.err
    if ! awk -f "$counter" "$file" >"$want" 2>"$err"; then
        bad "$name: the counter cannot read it: $(head -n 1 "$err")"
        return
    fi
    local status expected=1
    grep -qx 'closed: yes' "$want" && expected=0
    "$lab" --check "$file" >"$out" 2>"$err"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        bad "$name: status $status, want $expected; stderr: $(head -n 1 "$err")"
    elif ! head -n -1 "$out" | diff -u "$want" - >"$work/changes"; then
        bad "$name: report differs (- counter, + lab):"
        sed 's/^/    /' "$work/changes"
    elif ! tail -n 1 "$out" | grep -qE '^edge list: [0-9]+ us$'; then
        bad "$name: last line '$(tail -n 1 "$out")' is not 'edge list: N us'"
    else
        ok "$name: $(sed -n 's/^polygons: //p' "$want") polygons," \
            "closed: $(sed -n 's/^closed: //p' "$want")," \
            "orientation: $(sed -n 's/^orientation: //p' "$want"), status $status"
    fi
}

# -- Fixtures: the counter first against reports worked out by hand, then the lab --

# A tetrahedron, counter-clockwise seen from outside, over P0 = 0, P1 = (1 + 2^-23, 0, 0),
# P2 = y and P3 = z, each given by several records that weld only as 32-bit floats: records 5
# and 8 have nearest doubles exactly halfway between two floats, so only the text tells which
# float each is (rounded through the double, 5 would be 1 and 8 would be 1 + 2^-22).
cat >"$work/welds.off" <<'EOF'
# comments before the header,
OFF
# between the counts and the positions,
9 8 0
0 0 0
1.00000011920928955078125 0 0
0 1 0
0 0 1
-0 0.0 0e3
1.0000000596046448 -0 0
0 1.0000000596046446 0 # and after a position
0 0 1.00000001
1.0000001788139343 0 0

# Faces 0-2-1, 0-1-3, 0-3-2 and 1-2-3; repeated corners are dropped, cyclically too.
3 4 2 1 255 0 0
4 0 1 5 7
3 0 7 6
5 8 2 6 3 1
# Degenerate: fewer than 3 corners once repeats are dropped.
3 0 4 0
3 1 5 2
2 0 1
1 3
EOF
cat >"$work/welds.want" <<EOF
file: $work/welds.off
polygons: 4
degenerate polygons dropped: 4
vertices: 4
edges: 6
open edges: 0
non-manifold edges: 0
inconsistent edges: 0
closed: yes
orientation: outward-ccw
euler characteristic: 2
EOF

# Triangles 0-1-2, 1-0-3 and 0-1-4 share the edge 0-1 (non-manifold); 5-6-7 and 5-6-8 both
# run along 5-6 from 5 to 6 (inconsistent); the other 10 edges have one triangle each.
cat >"$work/faults.off" <<'EOF'
OFF
9 5 0
0 0 0
1 0 0
0 1 0
0 -1 0
0 0 1
3 0 0
4 0 0
3 1 0
3 -1 0
3 0 1 2
3 1 0 3
3 0 1 4
3 5 6 7
3 5 6 8
EOF
cat >"$work/faults.want" <<EOF
file: $work/faults.off
polygons: 5
degenerate polygons dropped: 0
vertices: 9
edges: 12
open edges: 10
non-manifold edges: 1
inconsistent edges: 1
closed: no
orientation: none
euler characteristic: 2
EOF

for fixture in welds faults; do
    if ! awk -f "$counter" "$work/$fixture.off" 2>&1 | diff -u "$work/$fixture.want" - >"$work/changes"; then
        bad "counter on $fixture.off differs from the report worked out by hand (- hand, + counter):"
        sed 's/^/    /' "$work/changes"
    else
        ok "counter on $fixture.off: the report worked out by hand"
        check "$fixture.off" "$work/$fixture.off"
    fi
done

# -- Debian's test models: every file ends well, whatever its format --

if [ -n "$models_dir" ] && [ -d "$models_dir" ]; then
    # The bounds of bad_input_test.sh's hostile files; an address-space limit only without
    # sanitizers, which reserve terabytes up front.
    seconds=10
    peak_mib=512
    address_mib=4096
    ldd "$lab" | grep -q 'libasan\|libtsan' && address_mib=0
    declare -A models_status models_line
    total=0
    start=$SECONDS
    while IFS= read -r -d '' path; do
        name=${path#"$models_dir"/}
        "$limited_run" "$work/summary" "$seconds" "$address_mib" "$lab" --check "$path" \
            >"$work/model.out" 2>"$work/model.err" </dev/null
        read -r _ status _ took _ peak <"$work/summary"
        total=$((total + 1))
        models_status[$name]=$status
        models_line[$name]="$(head -n 1 "$work/model.err")$(grep -xE 'closed: .*|vertices: .*' "$work/model.out" | tr '\n' ' ')"
        if [ "$status" -gt 2 ]; then
            bad "$name: status $status after $took s: $(head -n 1 "$work/model.err")"
        elif [ "$peak" -gt $((peak_mib * 1024)) ]; then
            bad "$name: peak resident $peak KiB, the bound is $peak_mib MiB"
        elif [ "$status" -eq 2 ] && { [ -s "$work/model.out" ] || [ "$(wc -l <"$work/model.err")" -ne 1 ]; }; then
            bad "$name: status 2 with $(wc -c <"$work/model.out") bytes on stdout and $(wc -l <"$work/model.err") lines on stderr"
        elif [ "$status" -ne 2 ] && [ -s "$work/model.err" ]; then
            bad "$name: status $status with stderr '$(head -n 1 "$work/model.err")'"
        fi
    done < <(find "$models_dir" -type f ! -name .fetched -print0 | sort -z)
    ok "assimp-testmodels: $total files, each status 0, 1 or 2 with one line, in $((SECONDS - start)) s"

    # What is known of some of them: boxes in every format, and the broken ones refused.
    model_facts=(
        "OBJ/box.obj|0|closed: yes"
        "OFF/Cube.off|0|vertices: 8"
        "PLY/cube_binary.ply|0|vertices: 8"
        "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb|0|vertices: 8"
        "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf|0|vertices: 8"
        "STL/triangle_with_two_solids.stl|1|closed: no"
        "glTF2/IndexOutOfRange/IndexOutOfRange.gltf|2|out-of-range indices"
        "glTF2/MissingBin/BoxTextured.gltf|2|sidecar .*BoxTextured0.bin refused"
        "glTF2/RecursiveNodes/RecursiveNodes.gltf|2|RecursiveNodes.gltf: "
        "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb|2|not finite"
        "OBJ/box_UTF16BE.obj|2|UTF-16"
        "OBJ/number_formats.obj|2|malformed number at line 11"
        "PLY/pond.0.ply|2|truncated"
        "invalid/OutOfMemory.off|2|malformed counts"
        "RAW/Wuson.raw|2|unsupported format: \\.raw$"
    )
    for fact in "${model_facts[@]}"; do
        IFS='|' read -r name want_status want <<<"$fact"
        if [ "${models_status[$name]:-missing}" != "$want_status" ]; then
            bad "$name: status ${models_status[$name]:-missing}, want $want_status: ${models_line[$name]:-}"
        elif ! grep -qE "$want" <<<"${models_line[$name]}"; then
            bad "$name: '${models_line[$name]}' does not match /$want/"
        else
            ok "$name: status $want_status, ${models_line[$name]}"
        fi
    done
else
    echo "skip assimp-testmodels: no folder given or fetched (scripts/fetch_testmodels.sh)"
fi

# -- Debian's meshes --

if ! compgen -G "$mesh_dir/*.off" >/dev/null; then
    echo "skip Debian's test meshes: no .off files in $mesh_dir (scripts/fetch_meshes.sh could" \
        "not fetch libcgal-demo)"
    [ "$failures" -eq 0 ] || exit 1
    exit 77
fi

# These first, by name: closed, clockwise, open, inconsistently wound, non-manifold, and those
# with comment lines inside their polygon lists.
named=(cube_quad.off star.off torus_quad.off sphere966.off elephant.off armadillo.off
    bunny00.off tetrahedron.off beam.off open_cube.off elephant-with-holes.off
    cube-shuffled.off cube_poly.off diplodocus.off)
declare -A seen
for name in "${named[@]}"; do
    seen[$name]=1
    if [ -f "$mesh_dir/$name" ]; then
        check "$name" "$mesh_dir/$name"
    else
        bad "$name: not in $mesh_dir"
    fi
done
start=$SECONDS
others=0
for path in "$mesh_dir"/*.off; do
    name=$(basename "$path")
    [ -n "${seen[$name]:-}" ] && continue
    check "$name" "$path"
    others=$((others + 1))
done
echo "     $others more files in $((SECONDS - start)) s"

# What is known of these files apart from any counting, checked in both reports.
facts=(
    "sphere966.off|polygons: 1848"
    "cube_poly.off|polygons: 7"
    "cube-shuffled.off|polygons: 12"
    "bunny00.off|polygons: 75408"
    "bunny00.off|closed: yes"
    "tetrahedron.off|orientation: outward-cw"
    "beam.off|orientation: outward-cw"
    "open_cube.off|open edges: [1-9][0-9]*"
    "elephant-with-holes.off|open edges: [1-9][0-9]*"
    "cube-shuffled.off|inconsistent edges: [1-9][0-9]*"
    "diplodocus.off|non-manifold edges: [1-9][0-9]*"
)
for fact in "${facts[@]}"; do
    name=${fact%%|*}
    line=${fact#*|}
    for report in want:counter lab:lab; do
        if ! grep -qxE "$line" "$work/$name.${report%%:*}" 2>/dev/null; then
            bad "$name: the ${report#*:}'s report has no line '$line'"
            continue 2
        fi
    done
    ok "$name: '$(grep -xE "$line" "$work/$name.lab")' in both reports"
done

finish
