#!/usr/bin/env bash
# umbrascope-lab --snapshot from the command line: bad options refused before any window, the
# PNG encodings of the views, an open mesh falling back to depth-pass with one warning, a polygon
# of many corners said, and failed writes that leave their targets as they were.
# Usage: lab_snapshot_test.sh LAB_BINARY MESH_DIR (under an X display)
set -u
lab=$(realpath "$1")
meshes=$2
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
cd "$work" || exit 1

# -- Bad options: one line and the pointer to --help, status 2, nothing on stdout, and no
# display needed to say so --
while IFS='|' read -r what args; do
    # shellcheck disable=SC2086
    env -u DISPLAY "$lab" $args >out 2>err
    status=$?
    if [ "$status" -eq 2 ] && [ ! -s out ] && [ "$(wc -l <err)" -eq 2 ] &&
        head -n 1 err | grep -q '^umbrascope-lab: ' &&
        [ "$(tail -n 1 err)" = "Try 'umbrascope-lab --help' for the usage." ]; then
        ok "$what: $(cat err)"
    else
        bad "$what: status $status, stdout $(wc -c <out) bytes, stderr: $(cat err)"
    fi
done <<'CASES'
unknown view|--snapshot x.png --view sideways
light index past the lights|--snapshot x.png --view mask --mask-light 2
light index past one light|--light 0 5 0 --snapshot x.png --view mask --mask-light 1
negative light index|--snapshot x.png --view mask --mask-light -1
malformed number|--light 1 two 3 --snapshot x.png
not finite|--camera 0 4 8 0 1.5 nan --snapshot x.png
size of 0|--size 0x600 --snapshot x.png
size above 8192|--size 8193x600 --snapshot x.png
malformed size|--size 600 --snapshot x.png
unknown method|--method zmiddle --snapshot x.png
five lights|--light 0 5 0 --light 0 5 0 --light 0 5 0 --light 0 5 0 --light 0 5 0 --snapshot x.png
CASES

# -- The views' PNG files --
# Bytes 16-23 of a PNG hold its width and height, 24 its bit depth, 25 its colour type.
png_header() { od -An -tu1 -j16 -N10 "$1" | tr -s ' ' | sed 's/^ //'; }
# One grey value at a pixel, from ImageMagick, which reads the file independently of libpng's
# writer: rows from the top.
grey_at() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)]" info:; }

for view in mask truth; do
    if ! "$lab" --snapshot "$view.png" --view "$view" 2>err; then
        bad "$view: status $?: $(cat err)"
        continue
    fi
    # 600 x 600, bit depth 8, colour type 0 (grey).
    if [ "$(png_header "$view.png")" = "0 0 2 88 0 0 2 88 8 0" ]; then
        ok "$view: a 600x600 grey PNG of bit depth 8"
    else
        bad "$view: header $(png_header "$view.png")"
    fi
    # The default camera sees sky in the top row and the floor, lit, in the bottom one.
    top=$(grey_at "$view.png" 300 0)
    bottom=$(grey_at "$view.png" 5 595)
    if [ "$top" = 128 ] && [ "$bottom" = 255 ]; then
        ok "$view: top row first (no surface 128 above, lit floor 255 below)"
    else
        bad "$view: top $top, bottom $bottom"
    fi
done

for view in shaded diff count; do
    if "$lab" --snapshot "$view.png" --view "$view" --size 320x240 2>err &&
        [ "$(png_header "$view.png")" = "0 0 1 64 0 0 0 240 8 2" ]; then
        ok "$view: a 320x240 RGB PNG"
    else
        bad "$view: header $(png_header "$view.png" 2>/dev/null): $(cat err)"
    fi
done
"$lab" --snapshot diff.png --view diff 2>err
if lab_lines err | grep -Eqx 'diff: [0-9]+ pixels differ \([0-9]+\.[0-9]{2}%\), 0 off the boundaries' err; then
    ok "diff reports its count: $(lab_lines err)"
else
    bad "diff: $(cat err)"
fi

# -- An open mesh: a set of sheets, counted by every method as it is asked, without a word --
open=$meshes/open_cube.off
if [ -f "$open" ]; then
    for method in zpass zfail auto; do
        if "$lab" --mesh "$open" --method "$method" --snapshot open.png --view diff 2>err &&
            [ "$(lab_lines err | wc -l)" -eq 1 ] &&
            lab_lines err | grep -Eqx 'diff: [0-9]+ pixels differ \([0-9]+\.[0-9]{2}%\), 0 off the boundaries' &&
            [ -s open.png ]; then
            ok "open mesh, $method: drawn, agrees with truth: $(lab_lines err)"
        else
            bad "open mesh, $method: $(cat err)"
        fi
    done
    # A solid wound either way in its file: wound one way, closed, and said so once.
    shuffled=$meshes/cube-shuffled.off
    if "$lab" --mesh "$shuffled" --method zfail --snapshot shuffled.png --view diff 2>err &&
        [ "$(lab_lines err | wc -l)" -eq 2 ] &&
        lab_lines err | grep -qx "umbrascope-lab: $shuffled: turned 5 of 12 polygons to wind each piece one way" &&
        lab_lines err | grep -Eqx 'diff: [0-9]+ pixels differ \([0-9]+\.[0-9]{2}%\), 0 off the boundaries'; then
        ok "shuffled cube: wound, one line, agrees with truth: $(lab_lines err | head -n 1)"
    else
        bad "shuffled cube: $(cat err)"
    fi
else
    echo "skip the open mesh: the test meshes could not be fetched"
fi

# -- One polygon of 10010 corners, a comb of 2502 teeth: said once, before it is split, and drawn
# with no word of a fan --
awk 'BEGIN {
    t = 2502
    printf "v 0 0 0\nv %d 0 0\n", 2 * t
    for (k = t - 1; k >= 0; k--)
        printf "v %g 0 1\nv %g 0 10\nv %g 0 10\nv %g 0 1\n", 2*k + 1.5, 2*k + 1.5, 2*k + 0.5, 2*k + 0.5
    printf "f"
    for (i = 1; i <= 4 * t + 2; i++)
        printf " %d", i
    printf "\n"
}' >comb.obj
if "$lab" --mesh comb.obj --snapshot comb.png 2>err && [ -s comb.png ] &&
    [ "$(lab_lines err)" = "umbrascope-lab: comb.obj: polygon 0 has 10010 corners; splitting it into triangles" ]; then
    ok "a polygon of 10010 corners: $(lab_lines err)"
else
    bad "a polygon of 10010 corners: status $?: $(cat err)"
fi

# -- A snapshot that cannot be written changes nothing: one line, status 1, the target as it was --
mkdir folder && mkfifo fifo
# A file size limit of 1 KiB (its signal ignored) stands for a full disk under the old picture.
"$lab" --snapshot keep.png 2>err && cp keep.png keep-before.png
while IFS='|' read -r what target type limit; do
    (
        trap '' XFSZ
        ulimit -f "$limit"
        exec timeout 60 "$lab" --snapshot "$target" 2>err
    )
    status=$?
    if [ "$status" -eq 1 ] && [ "$(lab_lines err | wc -l)" -eq 1 ] &&
        lab_lines err | grep -q "^umbrascope-lab: cannot write $target: ." &&
        [ "$(stat -c %F "$target")" = "$type" ] && [ "$(ls -A | grep -c '^\.')" -eq 0 ]; then
        ok "$what: $(lab_lines err)"
    else
        bad "$what: status $status, now a $(stat -c %F "$target"), stderr: $(cat err)"
    fi
done <<CASES
a device, which as root a failed write would delete|/dev/full|character special file|unlimited
a directory|folder|directory|unlimited
a FIFO, which an open for writing would block on|fifo|fifo|unlimited
an existing picture, with the disk full|keep.png|regular file|1
CASES
if cmp -s keep.png keep-before.png; then
    ok "the existing picture is byte for byte as it was"
else
    bad "the existing picture changed"
fi

# -- A snapshot ended by a signal while its PNG is written: the temporary file beside the target
# is removed, the old picture stays, and the signal still ends the lab --
# An 8192x8192 PNG takes about a second to encode, its temporary file there all that time. Seen,
# the lab is stopped, so the file is known to be there when the signal is sent; a run whose
# rename came first is tried again.
cp keep-before.png old.png
temporaries() { compgen -G '.old.png.*'; }
for signal in TERM INT HUP; do
    caught=
    for _ in 1 2 3; do
        # Each signal on its own: nothing an earlier run left is taken for this run's file.
        rm -f .old.png.*
        # Started with the signal's default action: a job started in the background by a
        # shell without job control would ignore INT.
        env --default-signal="$signal" "$lab" --size 8192x8192 --snapshot old.png 2>err &
        pid=$!
        while kill -0 "$pid" 2>/dev/null && ! temporaries >/dev/null; do
            sleep 0.005
        done
        kill -STOP "$pid" 2>/dev/null
        if temporaries >/dev/null; then
            caught=$(temporaries)
            kill -"$signal" "$pid"
        fi
        kill -CONT "$pid" 2>/dev/null
        wait "$pid"
        status=$?
        [ -n "$caught" ] && break
        # Written whole before it was seen: the old picture again for the next try.
        cp keep-before.png old.png
    done
    want=$((128 + $(kill -l "$signal")))
    if [ -z "$caught" ]; then
        bad "SIG$signal: the temporary file was never seen in three runs"
    elif [ "$status" -ne "$want" ] || temporaries >/dev/null || ! cmp -s old.png keep-before.png; then
        bad "SIG$signal during the write of $caught: status $status (want $want), left:" \
            "$(temporaries), the old picture $(cmp -s old.png keep-before.png && echo kept || echo changed)"
    else
        ok "SIG$signal during the write of $caught: status $status, the file gone, the old picture kept"
    fi
done

finish
