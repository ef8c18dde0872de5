#!/usr/bin/env bash
# umbrascope-lab --check on files made here: every kind of unusable input gets one line on
# stderr naming the file and the reason, nothing on stdout and status 2; a bad command line
# gets the usage; a cube as OBJ, PLY and STL gets its exact report.
# Usage: bad_input_test.sh LAB_BINARY
set -u
lab=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
ok() { echo "ok   $*"; }
bad() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# -- Fixtures --

# A tetrahedron's four positions and faces; the bad OFF files below each break one thing.
tetra_positions=$'0 0 0\n1 0 0\n0 1 0\n0 0 1'
tetra_faces=$'3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3'
printf 'OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n' >no_polygons.off
printf 'OFF\n4 4 0\n0 0 0\n1 0 0\nnan 1 0\n0 0 1\n%s\n' "$tetra_faces" >nan.off
printf 'OFF\n4 4 0\n0 0 0\n1 0 0\n-inf 1 0\n0 0 1\n%s\n' "$tetra_faces" >inf.off
# Finite as a double, infinite as the float the lab keeps.
printf 'OFF\n4 4 0\n0 0 0\n1 0 0\n1e39 1 0\n0 0 1\n%s\n' "$tetra_faces" >float_overflow.off
printf 'OFF\n4 4 0\n%s\n3 0 2 1\n3 0 1 4\n3 0 3 2\n3 1 2 3\n' "$tetra_positions" >index_range.off
# Cut inside the third polygon.
printf 'OFF\n4 4 0\n%s\n3 0 2 1\n3 0 1 3\n3 0 3' "$tetra_positions" >truncated.off
# Positions 0 and 3 weld: every polygon loses corners until fewer than 3 are left.
printf 'OFF\n4 3 0\n0 0 0\n1 0 0\n0 1 0\n0.0 -0 0e5\n3 0 0 0\n3 0 3 1\n4 1 2 2 1\n' >all_degenerate.off
: >zero_bytes.off
mkdir directory.off

cat >nan.obj <<'EOF'
v 0 0 0
v 1 0 0
v 0 nan 0
v 0 0 1
f 1 3 2
f 1 2 4
f 1 4 3
f 2 3 4
EOF
cat >index_range.obj <<'EOF'
v 0 0 0
v 1 0 0
v 0 1 0
v 0 0 1
f 1 3 2
f 1 2 4
f 1 4 5
f 2 3 4
EOF
# The same 4096 bytes on every run, none of them 0: under names no reader takes, and under an
# OBJ name, whose reader skips lines it does not know and so finds nothing.
LC_ALL=C awk 'BEGIN {
    x = 7
    for (i = 0; i < 4096; i++) {
        x = (x * 69069 + 1) % 4294967296
        printf "%c", 1 + int(x / 16843010)
    }
}' >noise.xyz
cp noise.xyz noise.obj
cp noise.xyz noise.off

printf 'OFF\n%s\n' "$tetra_positions" >unreadable.off
chmod 000 unreadable.off

# -- Unusable files: status 2, nothing on stdout, one line "umbrascope-lab: FILE: reason" --

# FILE | what the reason must say (extended regex, any case)
cases=(
    "missing.off|no such file"
    "unreadable.off|permission denied"
    "directory.off|directory"
    "zero_bytes.off|empty"
    "noise.xyz|not a mesh|no suitable reader|format"
    "noise.obj|no polygons|not a mesh"
    "noise.off|header|not a mesh"
    "no_polygons.off|no polygons|empty"
    "all_degenerate.off|degenerate|no polygons"
    "nan.off|finite|nan"
    "inf.off|finite|inf"
    "float_overflow.off|finite|range|malformed"
    "nan.obj|finite|nan"
    "index_range.off|index.*range"
    "index_range.obj|index.*range"
    "truncated.off|truncated|malformed|end of"
)
for case_ in "${cases[@]}"; do
    file=${case_%%|*}
    want=${case_#*|}
    if [ "$file" = unreadable.off ] && [ "$(id -u)" -eq 0 ]; then
        echo "skip unreadable.off: root reads a file of mode 000"
        continue
    fi
    "$lab" --check "$file" >out 2>err
    status=$?
    line=$(head -n 1 err)
    prefix="umbrascope-lab: $file: "
    reason=${line#"$prefix"}
    if [ "$status" -ne 2 ]; then
        bad "$file: status $status, want 2; stderr: $line"
    elif [ -s out ]; then
        bad "$file: stdout not empty: $(head -c 200 out)"
    elif [ "$(wc -l <err)" -ne 1 ]; then
        bad "$file: $(wc -l <err) lines on stderr, want 1:"
        sed 's/^/    /' err
    elif [ "$reason" = "$line" ] || [ -z "$reason" ]; then
        bad "$file: stderr '$line' is not '${prefix}REASON'"
    elif ! grep -qiE "$want" <<<"$reason"; then
        bad "$file: reason '$reason' does not match '$want'"
    else
        ok "$file: status 2, '$line'"
    fi
done

# -- A bad command line: the usage on stderr, nothing on stdout, status 2 --

for args in "" "--frobnicate" "--check"; do
    # shellcheck disable=SC2086 # the words of args are the arguments
    "$lab" $args >out 2>err
    status=$?
    if [ "$status" -ne 2 ] || [ -s out ] || ! head -n 1 err | grep -q '^usage: umbrascope-lab '; then
        bad "arguments '$args': status $status, stdout $(wc -c <out) bytes, stderr begins '$(head -n 1 err)'"
    else
        ok "arguments '$args': status 2 and the usage"
    fi
done

# -- Good files through assimp: a unit cube --

cat >cube.obj <<'EOF'
# Every face counter-clockwise seen from outside, in the index forms OBJ allows.
o cube
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
f 1//1 4//1 3//1 2//1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1 2/2 6/3 5/4
f 4 8 7 3
f 1 5 8 4
f -7 -6 -2 -3
EOF

cat >cube.ply <<'EOF'
ply
format ascii 1.0
comment every face clockwise seen from outside
element vertex 8
property float x
property float y
property float z
element face 6
property list uchar int vertex_indices
end_header
0 0 0
1 0 0
1 1 0
0 1 0
0 0 1
1 0 1
1 1 1
0 1 1
4 1 2 3 0
4 7 6 5 4
4 4 5 1 0
4 2 6 7 3
4 3 7 4 0
4 5 6 2 1
EOF

# STL has no shared vertices: each quad of the OBJ cube's becomes two triangles, each with its
# own three copies of the corners.
awk 'BEGIN { print "solid cube" }
/^v / { position[++n] = $2 " " $3 " " $4 }
/^f / {
    for (i = 2; i <= NF; i++) {
        split($i, parts, "/")
        corner[i - 1] = parts[1] < 0 ? n + 1 + parts[1] : parts[1]
    }
    for (k = 2; k < NF - 1; k++) {
        print "  facet normal 0 0 0"
        print "    outer loop"
        print "      vertex " position[corner[1]]
        print "      vertex " position[corner[k]]
        print "      vertex " position[corner[k + 1]]
        print "    endloop"
        print "  endfacet"
    }
}
END { print "endsolid cube" }' cube.obj >cube.stl

# report FILE POLYGONS EDGES ORIENTATION: the report of a closed unit cube, all but the timing.
report() {
    printf '%s\n' "file: $1" "polygons: $2" "degenerate polygons dropped: 0" "vertices: 8" \
        "edges: $3" "open edges: 0" "non-manifold edges: 0" "inconsistent edges: 0" \
        "closed: yes" "orientation: $4" "euler characteristic: 2"
}
good=(
    "cube.obj 6 12 outward-ccw"
    "cube.ply 6 12 outward-cw"
    "cube.stl 12 18 outward-ccw"
)
for case_ in "${good[@]}"; do
    read -r file polygons edges orientation <<<"$case_"
    report "$file" "$polygons" "$edges" "$orientation" >want
    "$lab" --check "$file" >out 2>err
    status=$?
    if [ "$status" -ne 0 ]; then
        bad "$file: status $status, want 0; stderr: $(head -n 3 err)"
    elif ! head -n -1 out | diff -u want - >changes; then
        bad "$file: report differs (- want, + lab):"
        sed 's/^/    /' changes
    elif ! tail -n 1 out | grep -qE '^edge list: [0-9]+ us$'; then
        bad "$file: last line '$(tail -n 1 out)' is not 'edge list: N us'"
    else
        ok "$file: $polygons polygons over 8 welded vertices, closed, $orientation"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
