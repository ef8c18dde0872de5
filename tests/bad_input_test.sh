#!/usr/bin/env bash
# umbrascope-lab --check on files made here: every kind of unusable input gets one line on
# stderr naming the file and the reason, nothing on stdout and status 2; a table of hostile
# files (lying headers, devices, FIFOs, sidecars outside the mesh's folder, broken data) each
# ends within seconds and a memory bound with its status and one line; every wrong command line
# gets one line naming the fault and a pointer to --help; a cube as OBJ, PLY, STL and glTF gets
# its exact report.
# Usage: bad_input_test.sh LAB_BINARY LIMITED_RUN
set -u
lab=$(realpath "$1")
limited_run=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
# A file made unreadable for a case must not stop the removal of the work folder.
trap 'chmod -R u+rwx "$work"; cleanup' EXIT
cd "$work" || exit 1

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

# -- A wrong command line: one line naming the fault, a pointer to --help, status 2 --

# ARGUMENTS (words split on spaces; '' is an empty word) | what the line must say
cli_cases=(
    "--msh bunny.off|^unknown option --msh$"
    "--mesh|^--mesh needs a file$"
    "--check|^--check needs a file$"
    "--light 1 2|^--light needs 3 numbers$"
    "--light 1 2 --no-fit|^--light needs 3 numbers$"
    "--light 1 x 3|^--light needs 3 numbers: 'x' is not a finite number$"
    "--light 1e30 1e30 1e30 --snapshot x.png --view truth|^--light: '1e30' is beyond"
    "--camera 1 2 3 1 2 3|^--camera: the eye and the target are the same point$"
    "--camera 0 0 0 0 0 2e9|^--camera: '2e9' is beyond"
    "--snapshot|^--snapshot needs a file$"
    "--snapshot ''|^--snapshot needs a file, not an empty name$"
    "--snapshot --view diff|^--snapshot needs a file$"
    "--snapshot out.jpg|^--snapshot writes PNG only: 'out.jpg' does not end in .png$"
    "--snapshot out|^--snapshot writes PNG only: 'out' does not end in .png$"
    "--snapshot .png.jpg --view mask|^--snapshot writes PNG only: '.png.jpg' does not end in .png$"
    "--snapshot tetra.off --mesh tetra.off|^--snapshot writes PNG only: 'tetra.off' does not end in .png$"
    "bunny.off|^unexpected argument 'bunny.off'"
    "--mesh=bunny.off|^unknown option '--mesh=bunny.off': write --mesh and its value"
    "--check cube.obj --snapshot x.png|^--check takes no scene options: --snapshot$"
    "--import-memory 1|^--import-memory needs a size in MiB from 64"
    "--import-seconds|^--import-seconds needs a time in seconds$"
    "--mesh a.off b.off|^unexpected argument 'b.off' \(a mesh is given with --mesh FILE\)$"
    "--check a.off extra|^unexpected argument 'extra' \(--check reads one file: --check FILE\)$"
    "--check a.off b.off c.off|^unexpected argument 'b.off' \(--check reads one file: --check FILE\)$"
    "stray --check a.off|^unexpected argument 'stray' \(--check reads one file: --check FILE\)$"
    "--mesh a.off --mesh b.off|^--mesh given twice$"
    "--scene|^--scene needs a file$"
    "--mesh a.off --scene s.json|^--scene goes without --mesh, --up and --no-fit: --mesh$"
    "--scene s.json --no-fit|^--scene goes without --mesh, --up and --no-fit: --no-fit$"
    "--check a.off --scene s.json|^--check takes no scene options: --scene$"
    "--scene s.json --snapshot x.png --mask-light 4|^light index out of range: 4 \(lights 0 to 3\)$"
    "--method fast|^--method: unknown value 'fast' \(one of zpass, zfail, auto, zpplus, shadowmap\)$"
    "--volumes clamp|^--volumes: unknown value 'clamp' \(one of infinite, clamped\)$"
    "--volumes|^--volumes needs infinite or clamped$"
    "--far clamped|^--far: unknown value 'clamped' \(one of infinite, clamp\)$"
    "--far|^--far needs infinite or clamp$"
    "--pipeline gpu|^--pipeline: unknown value 'gpu' \(one of fixed, shaders\)$"
    "--pipeline fixed --method shadowmap|^--method shadowmap is drawn by --pipeline shaders alone$"
    "--shadowmap-size 512|^--shadowmap-size goes with --method shadowmap$"
    "--method shadowmap --snapshot x.png --step 1|^--step steps the volumes' passes, which --method shadowmap has not$"
    "--volumes-from faces|^--volumes-from: unknown value 'faces' \(one of silhouette, polygons\)$"
    "--volumes-from|^--volumes-from needs silhouette or polygons$"
    "--view diff|^--view, --mask-light and --step go with --snapshot$"
    "--snapshot x.png --view counts,count|^--view: 'count' is a view of its own and takes no others \(the window's, joined by commas: window, volumes-lines, .*, help, tint\)$"
    "--snapshot x.png --view dif|^--view: unknown view 'dif' \(one of shaded, mask, truth, diff, count; or the window's, joined by commas: window, volumes-lines, .*, help, tint\)$"
    "--snapshot x.png --step 0|^--step takes a pass number from 1: '0'$"
    "--panes zpass,zmid|^--panes: unknown pane 'zmid' \(one of zpass, zfail, auto, zpplus, each with \+two-sided or not, or truth, diff, count or mask\)$"
    "--panes zpass,zpass,zpass,zpass,zpass,zpass,zpass,zpass,zpass|^--panes: 9 panes, at most 8$"
    "--snapshot x.png --size 100x50 --panes zpass,zfail,truth|^--panes: the snapshot's width, 100, is no multiple of its 3 panes$"
    "--animate -1|^--animate takes a frame number from 0 to 1000000: '-1'$"
    "--inspect 1 1|^--inspect goes with --snapshot \(in the window a left click picks a pixel\)$"
    "--snapshot x.png --inspect 3 -1|^--inspect takes a window pixel, X and Y from 0: '3' '-1'$"
    "--snapshot x.png --size 200x100 --inspect 10 100|^--inspect: pixel \(10, 100\) lies outside the 200x100 window$"
    "--snapshot x.png --inspect 3|^--inspect needs a pixel's X and Y$"
    "--snapshot x.png --pipeline shaders --inspect 3 3|^--inspect reads the fixed pipeline: not with --pipeline shaders$"
    "--snapshot x.png --size 400x200 --panes zpass,diff --inspect 3 3|^--inspect tells the stories of one frame: not with --panes$"
    "--snapshot x.png --pipeline shaders --view fill|^--view fill is the fixed pipeline's: not with --pipeline shaders$"
    "--snapshot x.png --size 400x200 --panes zfail,diff --step 3|^--panes: a view pane \(truth, diff, count or mask\) takes no --step or --magnify$"
    "--snapshot x.png --method shadowmap --inspect 3 3|^--inspect reads the fixed pipeline: not with --pipeline shaders$"
    "--turntable 0|^--turntable needs degrees a frame from -180 to 180, not 0: '0'$"
    "--turntable 1 --snapshot x.png|^--turntable turns the window's eye: it does not go with --snapshot$"
    "--up w|^--up: unknown value 'w'"
    "--size 0x10|^--size must be WxH, each from 1 to 8192"
    "--max-file-size 0|^--max-file-size needs a size in MiB"
    "--max-memory 0|^--max-memory needs a size in MiB from 1: '0'$"
    "--max-memory|^--max-memory needs a size in MiB$"
    "-h|^unknown option -h$"
)
for case_ in "${cli_cases[@]}"; do
    args=${case_%%|*}
    want=${case_#*|}
    words=()
    for word in $args; do
        [ "$word" = "''" ] && word=
        words+=("$word")
    done
    "$lab" "${words[@]}" >out 2>err
    status=$?
    first=$(head -n 1 err)
    reason=${first#umbrascope-lab: }
    if [ "$status" -ne 2 ] || [ -s out ] || [ "$(wc -l <err)" -ne 2 ]; then
        bad "arguments '$args': status $status, stdout $(wc -c <out) bytes, stderr:"
        sed 's/^/    /' err
    elif [ "$reason" = "$first" ] || ! grep -qE "$want" <<<"$reason"; then
        bad "arguments '$args': '$first' is not 'umbrascope-lab: ' and /$want/"
    elif [ "$(tail -n 1 err)" != "Try 'umbrascope-lab --help' for the usage." ]; then
        bad "arguments '$args': second line '$(tail -n 1 err)' is no pointer to --help"
    else
        ok "arguments '$args': '$first'"
    fi
done

# A refused snapshot name is refused before anything is drawn or written.
if [ -e out.jpg ] || [ -e .png.jpg ]; then
    bad "a refused snapshot name was written: $(ls -d out.jpg .png.jpg 2>/dev/null)"
fi

# --help: the usage on stdout, status 0; --version: one line.
"$lab" --help >out 2>err
status=$?
if [ "$status" -ne 0 ] || [ -s err ] || ! head -n 1 out | grep -q '^usage: umbrascope-lab ' ||
    ! grep -q -- '--up x|y|z|-x|-y|-z' out; then
    bad "--help: status $status, stderr $(wc -c <err) bytes, stdout begins '$(head -n 1 out)'"
else
    ok "--help: the usage on stdout, status 0"
fi
"$lab" --version >out 2>err
status=$?
if [ "$status" -ne 0 ] || [ "$(cat out)" != "umbrascope-lab 0.9" ]; then
    bad "--version: status $status, stdout '$(cat out)'"
else
    ok "--version: '$(cat out)'"
fi
# No arguments at all is the cube in the window: with no display it gets as far as opening one,
# and says in one line of its own that the window needs a display and --snapshot does not.
no_display='the window needs an X display; --snapshot OUT.png draws without one'
# DISPLAY (unset: -) | the line
while IFS='|' read -r display want; do
    if [ "$display" = - ]; then
        env -u DISPLAY "$lab" >out 2>err
    else
        DISPLAY=$display "$lab" >out 2>err
    fi
    status=$?
    if [ "$status" -ne 1 ] || [ -s out ] || [ "$(cat err)" != "umbrascope-lab: $want: $no_display" ]; then
        bad "no arguments, DISPLAY '$display': status $status, stderr '$(cat err)'"
    else
        ok "no arguments, DISPLAY '$display': status 1, '$(cat err)'"
    fi
done <<CASES
-|DISPLAY is not set
|DISPLAY is not set
/nonexistent/umbrascope-lab-test:0|failed to open display '/nonexistent/umbrascope-lab-test:0'
CASES

# -- Hostile files: each ends in seconds, within a memory bound, with its status and one line --

# Little-endian binary values for printf %b.
f32() { case $1 in 0) printf '\\x00\\x00\\x00\\x00' ;; 1) printf '\\x00\\x00\\x80\\x3f' ;; esac; }
u16() { printf '\\x%02x\\x00' "$1"; }
u32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# The tetrahedron as glTF: 4 positions and the 12 uint16 indices INDICES (default: its faces).
tetra_bin() {
    local v i
    for v in "0 0 0" "1 0 0" "0 1 0" "0 0 1"; do
        for i in $v; do f32 "$i"; done
    done
    for i in ${1:-0 2 1 0 1 3 0 3 2 1 2 3}; do u16 "$i"; done
}
# gltf_json URI [NODES]: the tetrahedron's JSON with its buffer at URI, NODES the node list
# (default: one node holding the mesh).
gltf_json() {
    local nodes=${2:-}
    [ -n "$nodes" ] || nodes='{"mesh":0}'
    printf '{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[%s],' "$nodes"
    printf '"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],'
    printf '"buffers":[{"byteLength":72,"uri":"%s"}],' "$1"
    printf '"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},'
    printf '{"buffer":0,"byteOffset":48,"byteLength":24}],'
    printf '"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",'
    printf '"min":[0,0,0],"max":[1,1,1]},{"bufferView":1,"componentType":5123,"count":12,'
    printf '"type":"SCALAR"}]}\n'
}
mkdir -p buffers outside
printf '%b' "$(tetra_bin)" >buffers/tetra.bin
cp buffers/tetra.bin outside/tetra.bin
gltf_json buffers/tetra.bin >tetra.gltf
# The last face's third corner is 7, past the 4 positions.
printf '%b' "$(tetra_bin "0 2 1 0 1 3 0 3 2 1 2 7")" >buffers/past.bin
gltf_json buffers/past.bin >index_past.gltf
gltf_json ../outside/tetra.bin >buffers/dotdot.gltf
gltf_json /etc/passwd >absolute.gltf
mkfifo buffers/fifo.bin fifo.off
gltf_json buffers/fifo.bin >fifo_buffer.gltf
# Nodes nested 17,500 deep, the mesh in the innermost.
gltf_json buffers/tetra.bin "$(awk 'BEGIN {
    for (i = 0; i < 17499; i++) printf "{\"children\":[%d]},", i + 1
    printf "{\"mesh\":0}" }')" >deep.gltf
# Nodes nested 300,000 deep: past the importer's recursion, whose crash (or, with a large
# stack under the sanitizers, its memory) is one line.
gltf_json buffers/tetra.bin "$(awk 'BEGIN {
    for (i = 0; i < 299999; i++) printf "{\"children\":[%d]},", i + 1
    printf "{\"mesh\":0}" }')" >deeper.gltf
# Each node holds the next one twice, 40 deep: 2^40 instances of the mesh, past any memory.
gltf_json buffers/tetra.bin "$(awk 'BEGIN {
    for (i = 0; i < 40; i++) printf "{\"children\":[%d,%d]},", i + 1, i + 1
    printf "{\"mesh\":0}" }')" >doubling.gltf
# A GLB whose JSON chunk says 0x7FFFFFF0 bytes.
printf '%b' "glTF$(u32 2)$(u32 504)$(u32 2147483632)JSON" >glb_chunk.glb
head -c 484 /dev/zero | tr '\0' ' ' >>glb_chunk.glb
printf '%b' "glTF$(u32 1)$(u32 20)$(u32 0)JSON" >glb_version1.glb
# The buffer inline as base64, and the same with its 40th character one base64 has not.
inline=$(base64 -w0 buffers/tetra.bin)
gltf_json "data:application/octet-stream;base64,$inline" >inline.gltf
gltf_json "data:application/octet-stream;base64,${inline:0:39}!${inline:40}" >bad_base64.gltf
# Strides glTF forbids on the positions' view: under its 12-byte elements, not a multiple of 4,
# over 252.
for stride in 4 6 256; do
    gltf_json buffers/tetra.bin |
        sed "s/\"byteLength\":48}/\"byteLength\":48,\"byteStride\":$stride}/" >stride_$stride.gltf
done

ply_head() { printf 'ply\nformat %s 1.0\nelement vertex %s\nproperty float x\nproperty float y\nproperty float z\nelement face %s\nproperty list uchar int vertex_indices\n' "$@"; }
{ ply_head ascii 1000000000 4 && printf 'end_header\n%s\n%s\n' "$tetra_positions" "$tetra_faces"; } >huge_vertices.ply
{ ply_head binary_little_endian 4 1000000000 && printf 'end_header\n' && head -c 64 /dev/zero; } >huge_faces.ply
{ ply_head ascii 4 4 && head -c 2000 noise.xyz; } >no_end_header.ply
{ ply_head ascii 4 4 && printf '%s\n%s\n' "$tetra_positions" "$tetra_faces"; } >text_no_end_header.ply
{ printf 'ply\n' && cat noise.xyz; } >magic_noise.ply
{ ply_head ascii 4 4 && printf 'end_header\n%s\n3 0 2 1\n3 0 1 3\n' "$tetra_positions"; } >two_of_four_faces.ply
# The first vertex line has one value too many.
{ ply_head ascii 4 4 && printf 'end_header\n0 0 0 0\n1 0 0\n0 1 0\n0 0 1\n%s\n' "$tetra_faces"; } >extra_value.ply

tetra_stl() {
    awk -v facets="$tetra_faces" -v four="${1:-}" 'BEGIN {
        split("0 0 0|1 0 0|0 1 0|0 0 1", p, "|"); n = split(facets, f, "\n")
        print "solid tetra"
        for (i = 1; i <= n; i++) {
            split(f[i], c, " ")
            print "facet normal 0 0 0\n outer loop"
            for (k = 2; k <= 4; k++) print "  vertex " p[c[k] + 1]
            if (i == 2 && four) print "  vertex 1 1 1"
            print " endloop\nendfacet"
        }
        print "endsolid tetra" }'
}
tetra_stl >tetra.stl
head -n 15 tetra.stl >half.stl
tetra_stl 1 >four_vertices.stl
printf '%b' "$(head -c 80 /dev/zero | tr '\0' 'x')$(u32 1000000000)" >huge_facets.stl
# ASCII STL's keywords in upper case; a text of over 84 bytes that is no STL either way.
tetra_stl | tr a-z A-Z >upper.stl
printf 'A note about a mesh, not a mesh: it names no solid and holds no facet of any kind, ASCII or binary.\n' >note.stl

printf 'v 0 0 0\nv 1.0abc 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n' >bad_number.obj
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n' |
    iconv -f UTF-8 -t UTF-16 >utf16.obj
# Material files are never read: neither a FIFO nor a file outside the mesh's folder.
printf 'mtllib fifo.mtl\nmtllib /etc/passwd\nusemtl x\n' >materials.obj
sed -n '/^[vf] /p' nan.obj | sed 's/nan/1/' >>materials.obj
mkfifo fifo.mtl
cp noise.xyz model.raw

# A snapshot may replace none of the files a mesh comes from, under any name: the OFF itself
# through a symbolic and a hard link, a glTF's buffer and the image its material names (never
# opened by the importer), an OBJ's material libraries (never read).
printf 'OFF\n4 4 0\n%s\n%s\n' "$tetra_positions" "$tetra_faces" >tetra.off
ln -s tetra.off tetra_symlink.png
ln tetra.off tetra_hardlink.png
# A mesh whose name a snapshot may take: read by its content.
cp tetra.off tetra_named.png
gltf_json buffers/tetra.bin | sed 's/"indices":1}/"indices":1,"material":0}/; s/"buffers":/"materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],"textures":[{"source":0}],"images":[{"uri":"skin.png"}],"buffers":/' >textured.gltf
printf 'not a picture yet\n' >skin.png
{ printf 'mtllib tetra.mtl more.mtl\n' && sed -n '/^[vf] /p' materials.obj; } >with_mtl.obj
printf 'newmtl x\n' >tetra.mtl
printf 'newmtl y\n' >more.mtl
# A material library a snapshot's name could take.
{ printf 'mtllib looks.png\n' && sed -n '/^[vf] /p' materials.obj; } >with_png_mtl.obj
printf 'newmtl z\n' >looks.png
own_files="tetra.off tetra_named.png textured.gltf buffers/tetra.bin skin.png with_mtl.obj tetra.mtl more.mtl looks.png"
mkdir before
for file in $own_files; do cp "$file" "before/$(basename "$file")"; done

# OFF after a byte-order mark, and after 6000 bytes of comments: the lab's own reader, which
# refuses the bad index and the truncation.
printf '\xEF\xBB\xBF' | cat - index_range.off >bom_index.off
{ awk 'BEGIN { for (i = 0; i < 100; i++) printf "# %058d\n", i }' && cat truncated.off; } >long_comments.off
# Over a 1 MiB limit, then read with it raised.
{ printf 'OFF\n4 4 0\n%s\n%s\n' "$tetra_positions" "$tetra_faces" &&
    awk 'BEGIN { for (i = 0; i < 40000; i++) printf "# %060d\n", i }'; } >large.off
cp large.off "$(printf 'new\nline.off')"

# 20,000 triangles apart from each other, as OFF (counted by its header) and as OBJ (counted
# once read): over a memory limit of 1 MiB at any bytes per polygon the lab reckons with.
awk 'BEGIN { print "OFF\n60000 20000 0"
    for (i = 0; i < 20000; i++) print i, 0, 0 "\n" i, 1, 0 "\n" i, 0, 1
    for (i = 0; i < 20000; i++) print 3, 3 * i, 3 * i + 1, 3 * i + 2 }' >many.off
awk 'NR > 2 && NF == 3 { print "v", $0 } NR > 2 && NF == 4 { print "f", $2 + 1, $3 + 1, $4 + 1 }' \
    many.off >many.obj

# The test's own bounds: the time each case may take and the resident memory it may reach.
# Without sanitizers the lab also runs under an address-space limit (ulimit -v), which a
# sanitizer build cannot take: it reserves terabytes up front.
seconds=5
peak_mib=512
address_mib=4096
if ldd "$lab" | grep -q 'libasan\|libtsan'; then
    address_mib=0
fi

# ARGUMENTS | status | the one stderr line's reason (status 2) or a stdout line (0 and 1)
hostile=(
    "--check /dev/zero|2|^not a regular file"
    "--check fifo.off|2|^not a regular file"
    "--mesh fifo.off --snapshot x.png|2|^not a regular file"
    "--check huge_vertices.ply|2|^truncated"
    "--check huge_faces.ply|2|^truncated"
    "--check no_end_header.ply|2|end_header|PLY header"
    "--check magic_noise.ply|2|PLY|header"
    "--check text_no_end_header.ply|2|malformed PLY header at line 9"
    "--check two_of_four_faces.ply|2|^truncated.*2 of 4 faces"
    "--check extra_value.ply|2|^a vertex line with too many values at line 10$"
    "--check glb_chunk.glb|2|^truncated: a GLB chunk"
    "--check glb_version1.glb|2|only glTF 2.0"
    "--check index_past.gltf|2|out-of-range indices"
    "--check buffers/dotdot.gltf|2|sidecar buffers/\.\./outside/tetra\.bin refused: outside"
    "--check absolute.gltf|2|sidecar /etc/passwd refused: outside"
    "--check fifo_buffer.gltf|2|sidecar buffers/fifo\.bin refused: not a regular file"
    "--check deep.gltf|0|^closed: yes$"
    "--check tetra.gltf|0|^polygons: 4$"
    "--check inline.gltf|0|^polygons: 4$"
    "--check bad_base64.gltf|2|^buffer 0: its data URI is not valid base64 \('!' at character 40 of its data\)$"
    "--check stride_4.gltf|2|^bufferView 0: byteStride 4 is less than the 12 bytes of accessor 0's elements$"
    "--check stride_6.gltf|2|^bufferView 0: byteStride 6 is not a multiple of 4$"
    "--check stride_256.gltf|2|^bufferView 0: byteStride 256 is over the 252 glTF allows$"
    "--check deeper.gltf --import-memory 256|2|the glTF importer (crashed \(signal 11|passed its memory limit|ran out of memory)"
    "--check doubling.gltf --import-memory 256|2|the glTF importer (ran out of memory|passed its memory limit).*256 MiB"
    "--check model.raw|2|^unsupported format: \.raw$"
    "--check half.stl|2|^truncated"
    "--check four_vertices.stl|2|a facet of 4 vertices at line 9"
    "--check huge_facets.stl|2|^truncated: 0 of 1000000000 facets"
    "--check upper.stl|0|^polygons: 4$"
    "--check note.stl|2|^not an STL: a text that does not begin with solid$"
    "--check bad_number.obj|2|malformed number at line 2"
    "--check utf16.obj|2|UTF-16"
    "--check materials.obj|0|^closed: yes$"
    "--check bom_index.off|2|index out of range at line 8"
    "--check long_comments.off|2|malformed polygon at line 109"
    "--check large.off --max-file-size 1|2|over the limit of 1 MiB \(--max-file-size\)"
    "--check large.off --max-file-size 4|0|^closed: yes$"
    "--check many.off --max-memory 1|2|^20000 polygons need about [0-9]+ MiB for --check \([0-9]+ bytes each\), over the limit of 1 MiB \(--max-memory\)$"
    "--check many.obj --max-memory 1|2|^20000 polygons need about [0-9]+ MiB for --check \([0-9]+ bytes each\), over the limit of 1 MiB \(--max-memory\)$"
    "--mesh many.off --snapshot x.png --max-memory 1|2|^20000 polygons need about [0-9]+ MiB for a snapshot \([0-9]+ bytes each\), over the limit of 1 MiB"
    "--mesh many.off --snapshot x.png --view diff --max-memory 1|2|^20000 polygons need about [0-9]+ MiB for a snapshot with truth \([0-9]+ bytes each\)"
    "--check many.off --max-memory 64|1|^polygons: 20000$"
    "--check many.obj|1|^polygons: 20000$"
    "--snapshot tetra_named.png --mesh tetra_named.png|2|^refused as the snapshot's file: it is the mesh file$"
    "--snapshot tetra_symlink.png --mesh tetra.off|2|^refused as the snapshot's file: it is the mesh file$"
    "--snapshot tetra_hardlink.png --mesh tetra.off|2|^refused as the snapshot's file: it is the mesh file$"
    "--snapshot skin.png --mesh textured.gltf|2|^refused as the snapshot's file: it is one of the mesh's own files$"
    "--snapshot looks.png --mesh with_png_mtl.obj|2|^refused as the snapshot's file: it is one of the mesh's own files$"
)
for case_ in "${hostile[@]}"; do
    IFS='|' read -r args want_status want <<<"$case_"
    # shellcheck disable=SC2086 # the words of args are the arguments
    "$limited_run" summary "$seconds" "$address_mib" "$lab" $args >out 2>err </dev/null
    read -r _ status _ took _ peak <summary
    line=$(head -n 1 err)
    # The reason after "umbrascope-lab: FILE: ", FILE the word after --check or --mesh.
    read -r _ file _ <<<"$args"
    reason=${line#"umbrascope-lab: $file: "}
    if [ "$status" -ne "$want_status" ]; then
        bad "'$args': status $status, want $want_status; stderr: $line"
    elif [ "$(awk -v t="$took" -v s="$seconds" 'BEGIN { print (t < s) }')" -ne 1 ]; then
        bad "'$args': took $took s, the bound is $seconds s"
    elif [ "$peak" -gt $((peak_mib * 1024)) ]; then
        bad "'$args': peak resident $peak KiB, the bound is $peak_mib MiB"
    elif [ "$status" -eq 2 ] && { [ -s out ] || [ "$(wc -l <err)" -ne 1 ] ||
        [ "$reason" = "$line" ] || ! grep -qE "$want" <<<"$reason"; }; then
        bad "'$args': stdout $(wc -c <out) bytes, $(wc -l <err) stderr lines, first '$line', want /$want/"
    elif [ "$status" -ne 2 ] && { [ -s err ] || ! grep -qE "$want" out; }; then
        bad "'$args': stderr '$line', stdout without /$want/"
    else
        ok "'$args': status $status in $took s, peak $((peak / 1024)) MiB: ${line:-$(grep -E "$want" out)}"
    fi
done

for file in $own_files; do
    if ! cmp -s "$file" "before/$(basename "$file")"; then
        bad "$file, one of a mesh's own files, changed"
    fi
done

# -- What the lab prints for a reader is its result: a report, the usage or the version that
# cannot be written (a full disk, a closed standard output) fails with one line and status 2 --

# ARGUMENTS | standard output: full (/dev/full) or closed
unwritable=(
    "--check tetra.off|full"
    "--check tetra.off|closed"
    "--check open_tetra.off|full"
    "--help|full"
    "--help|closed"
    "--version|full"
    "--version|closed"
)
sed '$d' tetra.off | sed '2s/^4 4/4 3/' >open_tetra.off
for case_ in "${unwritable[@]}"; do
    IFS='|' read -r args output <<<"$case_"
    # shellcheck disable=SC2086 # the words of args are the arguments
    if [ "$output" = full ]; then
        "$lab" $args >/dev/full 2>err
    else
        "$lab" $args >&- 2>err
    fi
    status=$?
    if [ "$status" -ne 2 ] || [ "$(wc -l <err)" -ne 1 ] ||
        ! grep -qE '^umbrascope-lab: cannot write to standard output: .' err; then
        bad "'$args', standard output $output: status $status, stderr: $(head -c 300 err)"
    else
        ok "'$args', standard output $output: status 2, '$(cat err)'"
    fi
done

# A newline in a file name is escaped in the error and in the report's file: line (no samples
# folder, so nothing is added to the error).
name=$(printf 'new\nline.off')
env -u HOME -u XDG_CACHE_HOME "$lab" --check "missing-$name" >out 2>err
if [ "$(cat err)" != 'umbrascope-lab: missing-new\nline.off: No such file or directory' ]; then
    bad "a newline in a missing file's name: stderr is $(wc -l <err) lines: $(head -c 200 err)"
else
    ok "a newline in a missing file's name: '$(cat err)'"
fi
# A misspelt sample's name: the folder searched and the nearest sample named, on one line.
mkdir -p cache/umbrascope/meshes/assimp
cp "$name" cache/umbrascope/meshes/bunny00.off
cp "$name" cache/umbrascope/meshes/assimp/box.obj
folder=$PWD/cache/umbrascope/meshes
# NAME | the reason after "umbrascope-lab: NAME: No such file or directory"
while IFS='|' read -r missing tail; do
    XDG_CACHE_HOME=$PWD/cache "$lab" --check "$missing" >out 2>err
    status=$?
    want="umbrascope-lab: $missing: No such file or directory$tail"
    if [ "$status" -ne 2 ] || [ "$(cat err)" != "$want" ]; then
        bad "missing sample '$missing': status $status, stderr '$(cat err)', want '$want'"
    else
        ok "missing sample '$missing': '$(cat err)'"
    fi
done <<CASES
bunny0.off|; the samples folder $folder was searched too; nearest name there: bunny00.off
assimp/Box.ob|; the samples folder $folder was searched too; nearest name there: assimp/box.obj
horse.off|; the samples folder $folder was searched too
CASES
"$lab" --check "$name" --max-file-size 4 >out 2>err
if [ "$(head -n 1 out)" != 'file: new\nline.off' ] || [ "$(grep -c '^closed: yes$' out)" -ne 1 ]; then
    bad "a newline in a file's name: the report begins '$(head -n 2 out)'"
else
    ok "a newline in a file's name: '$(head -n 1 out)'"
fi

# -- Good files: a unit cube --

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

finish
