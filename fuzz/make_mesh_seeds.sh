#!/usr/bin/env bash
# Writes the seed inputs of mesh_fuzz (byte layout at the top of mesh_fuzz.cpp) into OUT_DIR
# from the OFF, OBJ, PLY, STL, glTF and GLB files of at most 64 KiB under each SOURCE_DIR:
# Debian's test models and meshes, fetched at test time, never committed. glTF's seeds feed
# the glTF checks; its extension byte is any, as no reader of our own takes glTF.
# Usage: make_mesh_seeds.sh OUT_DIR SOURCE_DIR...
set -euo pipefail
out=$1
shift
mkdir -p "$out"
count=0
for source in "$@"; do
    [ -d "$source" ] || continue
    while IFS= read -r -d '' file; do
        case ${file,,} in
        *.off) byte='\x00' ;;
        *.obj) byte='\x01' ;;
        *.ply) byte='\x02' ;;
        *.stl | *.gltf | *.glb) byte='\x03' ;;
        *) continue ;;
        esac
        seed=$out/$(printf '%s' "$file" | md5sum | cut -c1-16)
        { printf '%b' "$byte" && cat "$file"; } >"$seed"
        count=$((count + 1))
    done < <(find "$source" -type f -size -65k -print0)
done
echo "$count seeds in $out"
