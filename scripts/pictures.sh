#!/usr/bin/env bash
# Writes every picture of the README's lab section again, into docs/lab-*.png, from the lab's
# own snapshots (the window's frame code, drawn with no X server), and umbrascope's frame,
# docs/umbrascope.png, under a private Xvfb. The benchmark plots are bench.sh's.
# Usage: scripts/pictures.sh [BUILD_DIR]   (default: build; configured and built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${UMBRA_JOBS:-4}

if [ ! -x "$build/umbrascope-lab" ] || [ ! -x "$build/tools/umbrascope_snapshot" ]; then
    cmake -S . -B "$build" >/dev/null
    cmake --build "$build" -j "$jobs" --target umbrascope-lab umbrascope_snapshot
fi
lab=$build/umbrascope-lab
meshes=$(bash scripts/fetch_meshes.sh "$build")
bunny=$meshes/bunny00.off

# snap NAME ARGS...: the bunny at 320 x 240 with ARGS, as docs/NAME.png.
snap()
{
    local name=$1
    shift
    env -u DISPLAY "$lab" --mesh "$bunny" --size 320x240 "$@" --snapshot "docs/$name.png"
    echo "docs/$name.png"
}

# The snapshot's own views, from the default camera.
for view in shaded mask truth count; do
    snap "lab-$view" --view "$view"
done

# The window's views, with the camera at 3 4 6 0 1.2 0.
around=(--camera 3 4 6 0 1.2 0)
snap lab-window-volumes-lines "${around[@]}" --view volumes-lines
snap lab-window-volumes-filled "${around[@]}" --view volumes-filled
snap lab-window-silhouettes "${around[@]}" --view silhouettes
snap lab-window-help "${around[@]}" --view help
# Drawn back so the lights' markers are in view, each light's volume in its own colour.
back=(--camera 0 5 12 0 3 0 --view volumes-lines)
snap lab-window-markers "${back[@]}"
snap lab-window-markers-zfail "${back[@]}" --method zfail --mask-light 1

# The worked example: the eye under the bunny, in light 0's shadow.
inside=(--camera 0.5 0.4 -0.3 3 1 -3)
snap lab-window-truth-zpass "${inside[@]}" --method zpass --view truth-overlay
snap lab-window-truth-auto "${inside[@]}" --method auto --view truth-overlay
snap lab-diff "${inside[@]}" --method zpass --view diff
# And through the inspector at the pixel (160, 30) of that view, at twice the size so that the
# story fits beside the frame: depth-pass, then depth-fail.
for method in zpass zfail; do
    env -u DISPLAY "$lab" --mesh "$bunny" --size 640x480 "${inside[@]}" --method "$method" \
        --view window --inspect 320 60 --snapshot "docs/lab-story-$method.png" >/dev/null
    echo "docs/lab-story-$method.png"
done

# Which light, and why: the start camera (light 0, selected, out of view: its arrow at the
# edge), each light's shadow in its colour (;), auto's reason beside the method with the eye in
# light 0's volume (light 0 alone, so the bottom line has room for its full form), and the
# magnifier (Tab) on a wrong pixel; 480 x 360.
wide()
{
    local name=$1
    shift
    env -u DISPLAY "$lab" --mesh "$bunny" --size 480x360 "$@" --snapshot "docs/$name.png"
    echo "docs/$name.png"
}
wide lab-window-start --view window
wide lab-window-tint --camera 0 5 12 0 3 0 --view tint
wide lab-window-why-auto "${inside[@]}" --light -3 6 2 --method auto --view window
# Infinite volumes from the start camera: a few lone pixels of light 0 wrong off the boundaries.
wide lab-window-magnifier --volumes infinite --magnify 1
# The fill view: the selected light's volume fragments a pixel, clamped and to infinity; and the
# lights as umbrascope's motion leaves them after 150 steps.
wide lab-window-fill --view fill
wide lab-window-fill-infinite --volumes infinite --view fill
wide lab-window-animate --animate 150 --view window
# Depth-fail's own parts in the volume view, on the cube: the near plane hatched where it lies
# inside the volume (the eye beside the cube, one light), and the caps striped.
cube()
{
    local name=$1
    shift
    env -u DISPLAY "$lab" --size 480x360 "$@" --snapshot "docs/$name.png"
    echo "docs/$name.png"
}
cube lab-window-near-plane --camera 0.8 0.5 0 0.8 0.5 5 --light 3 5 -2 --method auto \
    --view volumes-lines
cube lab-window-caps "${around[@]}" --method zfail --view volumes-filled

# The frame pass by pass, as the key n steps through it: the ambient pass, then for each
# light its two counting passes (their counts as colours) and its lit pass.
passes=7
for step in $(seq "$passes"); do
    snap "lab-step-$step" "${around[@]}" --method zpass --step "$step"
done
# What light 0's two counting passes change, by depth-pass and by depth-fail.
for method in zpass zfail; do
    for step in 2 3; do
        snap "lab-delta-$method-$step" "${around[@]}" --method "$method" --view delta --step "$step"
    done
done

# Methods side by side in the worked example's camera: depth-pass and depth-fail, truth, and
# depth-pass's differences from it; 960 x 240, so each pane is 240 x 240.
env -u DISPLAY "$lab" --mesh "$bunny" --size 960x240 "${inside[@]}" --method zpass \
    --panes zpass,zfail,truth,diff --snapshot docs/lab-panes.png
echo docs/lab-panes.png
# The eye at light 0 looking at the bunny's centre, as y puts it (the camera line it printed),
# with the light's silhouette edges: they lie on the bunny's outline.
snap lab-lights-eye --camera -3 6 2 0 1.99 0 --view silhouettes

# Meshes that are not closed: the open box (its bottom open) and the single polygon, 240 x 180,
# by each method; the box's light 0 and the quad's light 1, which lies behind it.
box=$meshes/open_cube.off
quad=$meshes/quad.off
sheet()
{
    local name=$1 mesh=$2
    shift 2
    env -u DISPLAY "$lab" --mesh "$mesh" --size 240x180 "$@" --snapshot "docs/$name.png"
    echo "docs/$name.png"
}
under=(--camera 0 0.5 0 5 0.3 0)
for method in zpass zfail auto; do
    sheet "lab-sheets-box-$method" "$box" --method "$method"
    sheet "lab-sheets-box-diff-$method" "$box" --method "$method" --view diff
    sheet "lab-sheets-box-under-$method" "$box" --method "$method" "${under[@]}" --view diff
    sheet "lab-sheets-quad-$method" "$quad" --method "$method"
    sheet "lab-sheets-quad-diff-$method" "$quad" --method "$method" --view diff --mask-light 1
done
sheet lab-sheets-box-count "$box" --view count
sheet lab-sheets-box-silhouette "$box" "${around[@]}" --view silhouettes --mask-light 1

# The shipped scene of several sample meshes casting on each other, 480 x 360: its meshes are
# sample names, read from a samples folder that is the fetched meshes' own through a link.
samples_cache=$(mktemp -d)
trap 'rm -rf "$samples_cache"' EXIT
mkdir -p "$samples_cache/umbrascope"
ln -s "$(realpath "$meshes")" "$samples_cache/umbrascope/meshes"
scene()
{
    local name=$1
    shift
    env -u DISPLAY XDG_CACHE_HOME="$samples_cache" "$lab" --scene scenes/casting.json \
        --size 480x360 "$@" --snapshot "docs/$name.png"
    echo "docs/$name.png"
}
scene lab-scene-shaded
scene lab-scene-count --view count
scene lab-scene-volumes --view volumes-lines --mask-light 1

# umbrascope's start frame, both lights at their start positions, through its window.
tests/with_xvfb.sh "$build/tools/umbrascope_snapshot" docs/umbrascope.png >/dev/null
echo docs/umbrascope.png
