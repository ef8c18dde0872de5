#!/usr/bin/env bash
# Soak of umbrascope-lab's window on the bunny: for a bounded time, seeded random keys, drags,
# wheel turns and window sizes from 1 x 1 to 4096 x 4096, with the frame rate on so frames keep
# coming; then the window manager's close. Shows that it never crashes, that every key and drag
# prints exactly the line the actions so far imply, that the heap bytes the lab's own code holds
# stay flat and that the close ends it with status 0.
# Usage: lab_soak_test.sh UMBRASCOPE_LAB WM_CLOSE BUILD_DIR [SECONDS]
#   The bunny is $LAB_SOAK_MESH, else BUILD_DIR/meshes/bunny00.off as scripts/fetch_meshes.sh
#   leaves it; without either the soak is skipped (status 77). SECONDS, else $SOAK_SECONDS,
#   else 60; $SOAK_SEED replaces the fixed seed. Needs a screen of at least 4096 x 4096. The
#   counting allocator is $HEAP_COUNT, else BUILD_DIR/tests/libheap_count.so (heap_count.cpp).
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
build=$3
seconds=${4:-${SOAK_SECONDS:-60}}
seed=${SOAK_SEED:-4104}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"

[ "$seconds" -ge 30 ] || { echo "lab_soak_test.sh: SECONDS must be 30 or more, not $seconds"; exit 2; }
heap_count=$(realpath "${HEAP_COUNT:-$build/tests/libheap_count.so}")
[ -f "$heap_count" ] || fail "no counting allocator at $heap_count (build the heap_count target)"

mesh=${LAB_SOAK_MESH:-}
if [ -z "$mesh" ]; then
    fetch=$here/../scripts/fetch_meshes.sh
    if [ ! -f "$fetch" ]; then
        echo "SKIP: no \$LAB_SOAK_MESH and no scripts/fetch_meshes.sh to fetch bunny00.off"
        exit 77
    fi
    dir=$(bash "$fetch" "$build") || {
        echo "SKIP: the test meshes cannot be fetched (scripts/fetch_meshes.sh)"
        exit 77
    }
    mesh=$dir/bunny00.off
fi
[ -f "$mesh" ] || { echo "SKIP: no mesh at $mesh"; exit 77; }
polygons=$("$bin" --check "$mesh" | sed -n 's/^polygons: //p')
[ -n "$polygons" ] || fail "umbrascope-lab --check $mesh reports no polygons"
echo "seed $seed, $seconds s, $mesh ($polygons polygons)"
RANDOM=$seed

# -- The expected output: exact lines, or <camera> for a camera line of whatever position --
# (mawk, Debian's awk, has no interval expressions such as {2}.) Truth lines come after frames whose count changed, at times of the frames' choosing: each is
# checked for its form and otherwise left out of the comparison.
number='-?[0-9]+\.[0-9][0-9]'
# A still left click's story of a light, as --inspect prints it.
story_re='^[{]"pixel": \[[0-9]+, [0-9]+\], "light": [01], "counted": "(zpass|zfail|zpplus)", .*, "agrees": (true|false), .*[}]$'
camera_re="^camera eye \\($number, $number, $number\\) target \\($number, $number, $number\\)\$"
truth_re='^truth: (([0-9]+ pixels differ|1 pixel differs) \([0-9]+\.[0-9][0-9]%\)|first off the boundaries at \([0-9]+, [0-9]+\)(, \([0-9]+, [0-9]+\))*)$'
expect() { printf '%s\n' "$@" >>"$work/want"; }
said() { grep -cv '^truth: ' "$out"; }

# check WHAT: the lines so far, once all have come.
check()
{
    local n deadline=$((SECONDS + 120))
    n=$(wc -l <"$work/want")
    while [ "$(said)" -lt "$n" ]; do
        alive || fail "program ended (after $(said) of $n lines) $1"
        [ "$SECONDS" -lt "$deadline" ] || fail "only $(said) of $n lines after 120 s, $1"
        sleep 0.02
    done
    # Through the environment: awk would take the backslashes of a -v value as escapes.
    camera=$camera_re truth=$truth_re story=$story_re awk '
        BEGIN { camera = ENVIRON["camera"]; truth = ENVIRON["truth"]; story = ENVIRON["story"] }
        NR == FNR { want[++n] = $0; next }
        /^truth: / { if ($0 !~ truth) { print "not a truth line: " $0; bad = 1; exit } next }
        {
            i++
            if (i > n) { print "line " i " is one too many: " $0; bad = 1; exit }
            if (want[i] == "<story>") wrong = $0 !~ story
            else wrong = want[i] == "<camera>" ? $0 !~ camera || index($0, "-0.00") : $0 != want[i]
            if (wrong) {
                print "line " i ": got \"" $0 "\", want \"" want[i] "\""; bad = 1; exit
            }
        }
        END { if (!bad && i != n) { print "got " i " lines, want " n; bad = 1 } exit bad }
    ' "$work/want" "$out" >"$work/mismatch" || fail "$(cat "$work/mismatch") $1"
}

# -- The program's state as the keys so far leave it --
methods=(zpass zfail auto zpplus)
method=2
two_sided=0
light_on=(1 1)
selected=0
views=(off lines filled)
volumes=0
declare -A toggle=([s]=0 [c]=0 [g]=0 [h]=0 [k]=1 [b]=1)
declare -A toggle_name=([s]=silhouettes [c]=counts [g]=truth [h]=help [k]=markers [b]=heads-up)
one_volume=0
clamped=1
# Light positions in quarters of the fitted scene's unit, the step of one move.
lx=(-12 12) ly=(24 20) lz=(8 -8)
quarters() { awk -v q="$1" 'BEGIN { printf "%.2f", q / 4 }'; }
onoff() { [ "$1" -eq 1 ] && echo on || echo off; }

# key_line KEY: sets line to what KEY prints and the state as the program changes it (no
# subshell: the state must stay changed).
key_line()
{
    case $1 in
    m) method=$(((method + 1) % 4)); line="method ${methods[method]}" ;;
    t) two_sided=$((1 - two_sided)); line="two-sided $(onoff $two_sided)" ;;
    1 | 2) local i=$(($1 - 1)); light_on[i]=$((1 - light_on[i])); line="light $i $(onoff "${light_on[i]}")" ;;
    3 | 4) line="light $(($1 - 1)) absent" ;;
    l) selected=$(((selected + 1) % 2)); line="selected light $selected" ;;
    v) volumes=$(((volumes + 1) % 3)); line="volumes ${views[volumes]}" ;;
    s | c | g | h | k | b) toggle[$1]=$((1 - toggle[$1])); line="${toggle_name[$1]} $(onoff "${toggle[$1]}")" ;;
    e) clamped=$((1 - clamped)); [ "$clamped" -eq 1 ] && line="volumes clamped" || line="volumes infinite" ;;
    a)
        one_volume=$((1 - one_volume))
        [ "$one_volume" -eq 1 ] && line="volumes of the selected light" || line="volumes of every light"
        ;;
    o)
        lx=(-12 12) ly=(24 20) lz=(8 -8)
        line="lights at ($(quarters "${lx[0]}"), $(quarters "${ly[0]}"), $(quarters "${lz[0]}")), ($(quarters "${lx[1]}"), $(quarters "${ly[1]}"), $(quarters "${lz[1]}"))"
        ;;
    plus | minus | r) line="<camera>" ;;
    Left | Right | Up | Down | Prior | Next)
        local i=$selected
        case $1 in
        Left) lx[i]=$((lx[i] - 1)) ;; Right) lx[i]=$((lx[i] + 1)) ;;
        Up) lz[i]=$((lz[i] - 1)) ;; Down) lz[i]=$((lz[i] + 1)) ;;
        Prior) ly[i]=$((ly[i] + 1)) ;; Next) ly[i]=$((ly[i] - 1)) ;;
        esac
        line="light $i at ($(quarters "${lx[i]}"), $(quarters "${ly[i]}"), $(quarters "${lz[i]}"))"
        ;;
    x) line="inspector cleared" ;;
    Return) line="key 13 does nothing" ;;
    u) line="key 117 does nothing" ;;
    F5) line="special key 5 does nothing" ;;
    End) line="special key 107 does nothing" ;;
    esac
}
# Every key but f (the frame rate stays on), q and Escape (they end the program).
keys=(m t 1 2 3 4 l v s c g h a e k b o plus minus r Left Right Up Down Prior Next x Return u F5 End)

presses=0
# press_keys COUNT: that many random keys in one xdotool call, then exactly their lines.
press_keys()
{
    local names=() k key
    for ((k = 0; k < $1; k++)); do
        key=${keys[RANDOM % ${#keys[@]}]}
        names+=("$key")
        key_line "$key"
        expect "$line"
    done
    press "$wid" "${names[@]}"
    presses=$((presses + $1))
    check "after keys ${names[*]} at $size (press $presses)"
}

drags=0
wheels=0
picks=0
on_screen() { local v=$1; ((v < 0)) && v=0; ((v > 4095)) && v=4095; echo $v; }
# pointer_action: a drag (left, right or shift + left) or wheel clicks, at random places in the
# window; the pointer may leave it while a button is down, as the X server lets it.
pointer_action()
{
    local w=${size%x*} h=${size#*x}
    local x=$((RANDOM % w)) y=$((RANDOM % h))
    if [ $((RANDOM % 3)) -eq 0 ]; then
        local clicks=$((1 + RANDOM % 3)) k
        xdotool mousemove --window "$wid" $x $y click --repeat $clicks --delay 20 $((4 + RANDOM % 2))
        for ((k = 0; k < clicks; k++)); do expect "<camera>"; done
        wheels=$((wheels + clicks))
        check "after $clicks wheel clicks at $size"
        return
    fi
    if [ $((RANDOM % 4)) -eq 0 ]; then
        # A still left click: the camera line, then a story for each light that is on.
        xdotool mousemove --window "$wid" $x $y click 1
        expect "<camera>"
        local i
        for i in 0 1; do [ "${light_on[i]}" -eq 1 ] && expect "<story>"; done
        picks=$((picks + 1))
        check "after a still click at ($x, $y) at $size"
        return
    fi
    local button=1 modifier=
    case $((RANDOM % 3)) in
    1) button=3 ;;
    2) modifier=shift ;;
    esac
    [ -n "$modifier" ] && xdotool keydown $modifier
    # The window is at the screen's corner: its coordinates are the screen's, kept on it.
    local x1=$(on_screen $((x + RANDOM % 400 - 200))) y1=$(on_screen $((y + RANDOM % 400 - 200)))
    local x2=$(on_screen $((x + RANDOM % 600 - 300))) y2=$(on_screen $((y + RANDOM % 600 - 300)))
    xdotool mousemove --window "$wid" $x $y mousedown $button mousemove --window "$wid" $x1 $y1 \
        mousemove --window "$wid" $x2 $y2 mouseup $button 2> >(grep -v 'XGetInputFocus returned' >&2)
    [ -n "$modifier" ] && xdotool keyup $modifier
    expect "<camera>"
    # Kept on the screen, the motions may all land where the press was (a small window at the
    # corner): a left one is then a still click, and tells its stories.
    if [ $button -eq 1 ] && [ -z "$modifier" ] && [ "$x1,$y1,$x2,$y2" = "$x,$y,$x,$y" ]; then
        local i
        for i in 0 1; do [ "${light_on[i]}" -eq 1 ] && expect "<story>"; done
        picks=$((picks + 1))
    fi
    drags=$((drags + 1))
    check "after a drag with button $button ${modifier:+and $modifier} at $size"
}

size=600x600
resizes=0
# resize W H: the window must take the size.
resize()
{
    xdotool windowsize "$wid" "$1" "$2" 2> >(grep -v 'XGetInputFocus returned' >&2)
    size=$1x$2
    local deadline=$((SECONDS + 20)) got
    while :; do
        got=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [ "$got" = "$size" ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "window is $got 20 s after asking for $size"
        sleep 0.02
    done
    resizes=$((resizes + 1))
}

# random_size: a size spread over every scale up to $largest, the two extremes often.
largest=4096
random_size()
{
    local bits=$((largest == 4096 ? 13 : 11))
    local w=$((1 + RANDOM % (1 << (RANDOM % bits)))) h=$((1 + RANDOM % (1 << (RANDOM % bits))))
    case $((RANDOM % 4)) in
    0) w=1 h=1 ;;
    1) w=$largest h=$largest ;;
    esac
    resize "$((w < largest ? w : largest))" "$((h < largest ? h : largest))"
}

# Frame-rate titles come a period of a second or more apart while frames are drawn. A frame
# of the bunny at 4096 x 4096 with every view on takes seconds on two cores, so only a long
# silence means drawing has stopped.
fps_titles() { grep -cE ' - [0-9]+ fps"$' "$work/titles"; }
last_titles=0
last_title_ms=0
check_drawing()
{
    local n
    n=$(fps_titles)
    if [ "$n" -gt "$last_titles" ]; then
        last_titles=$n
        last_title_ms=$(now_ms)
    elif [ $(($(now_ms) - last_title_ms)) -gt 30000 ]; then
        fail "no frame-rate title for 30 s at $size: the program stopped drawing"
    fi
}

# frames_at_size: keys until two frame-rate titles have come at this size (the first might
# count frames of the size before).
frames_at_size()
{
    local want=$(($(fps_titles) + 2)) deadline=$((SECONDS + 60))
    while [ "$(fps_titles)" -lt "$want" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no frames drawn at $size for 60 s"
        press_keys $((1 + RANDOM % 3))
        sleep 0.2
    done
    sized=$((sized + 1))
    check_drawing
}
sized=0

# views_off: the keys that turn every view off, so memory is compared in one state.
views_off()
{
    local names=() k
    while [ "$volumes" -ne 0 ]; do
        names+=(v)
        key_line v
        expect "$line"
    done
    for k in s c g h; do
        if [ "${toggle[$k]}" -eq 1 ]; then
            names+=("$k")
            key_line "$k"
            expect "$line"
        fi
    done
    if [ ${#names[@]} -gt 0 ]; then
        press "$wid" "${names[@]}"
        presses=$((presses + ${#names[@]}))
        check "after turning the views off"
    fi
}

# start_state: the keys that bring back the lights, method and volumes of start-up (the views
# stay as they are), so the heap is compared in one state: which blocks the lab holds follows
# from it, e.g. a light's volume while the light is on.
start_state()
{
    local names=(o) k
    key_line o
    expect "$line"
    for k in 1 2; do
        if [ "${light_on[k - 1]}" -eq 0 ]; then
            names+=("$k")
            key_line "$k"
            expect "$line"
        fi
    done
    while [ "$method" -ne 2 ]; do
        names+=(m)
        key_line m
        expect "$line"
    done
    for k in t a; do
        if { [ "$k" = t ] && [ "$two_sided" -eq 1 ]; } || { [ "$k" = a ] && [ "$one_volume" -eq 1 ]; }; then
            names+=("$k")
            key_line "$k"
            expect "$line"
        fi
    done
    if [ "$clamped" -eq 0 ]; then
        names+=(e)
        key_line e
        expect "$line"
    fi
    press "$wid" "${names[@]}"
    presses=$((presses + ${#names[@]}))
    check "after keys ${names[*]} back to the start-up state"
}

# heap_counts: the lab's own heap bytes and blocks, then every caller's, as they are now.
heap_counts() { od -An -t d8 -w32 -N 32 "$work/heap"; }
# frames_here SECONDS: keys that change nothing for that long at the current size, frames
# drawn meanwhile.
frames_here()
{
    local until=$(($(now_ms) + $1 * 1000))
    while [ "$(now_ms)" -lt "$until" ]; do
        key_line x
        expect "$line"
        press "$wid" x
        presses=$((presses + 1))
        check "at $size"
        check_drawing
        sleep 0.1
    done
}
# heap_sample SECONDS: the lab's own heap blocks and bytes in the one state where they are
# compared: start-up's lights, method and volumes, every view off and a frame drawn so, then
# 600 x 600 for SECONDS. A frame under way holds blocks it frees at its end, so each is the
# least of 10 readings 50 ms apart; a block kept for good is in all of them. all_sample, the
# same of every caller's bytes, is only reported.
heap_sample()
{
    views_off
    start_state
    local want=$(($(fps_titles) + 1)) deadline=$((SECONDS + 60))
    while [ "$(fps_titles)" -lt "$want" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no frame drawn with the views off for 60 s at $size"
        sleep 0.05
    done
    resize 600 600
    frames_here "$1"
    local k counts
    sample= blocks= all_sample=
    for ((k = 0; k < 10; k++)); do
        counts=$(heap_counts)
        # shellcheck disable=SC2086
        set -- $counts
        [ -z "$sample" ] || [ "$1" -lt "$sample" ] && sample=$1
        [ -z "$blocks" ] || [ "$2" -lt "$blocks" ] && blocks=$2
        [ -z "$all_sample" ] || [ "$3" -lt "$all_sample" ] && all_sample=$3
        sleep 0.05
    done
}

# -- Start: the window at the screen's corner so every pointer position is on screen --
# Resident memory would not do: it moves by megabytes with what Mesa keeps after a resize, until
# frames at the new size come (fewer under load), and with file pages read in. The counting
# allocator tells the lab's own blocks from the driver's.
start_program env LD_PRELOAD="$heap_count" HEAP_COUNT_FILE="$work/heap" "$bin" --mesh "$mesh"
find_window 30
[ "$(stat -c %s "$work/heap" 2>/dev/null)" = 32 ] || fail "no heap counts from $heap_count in $work/heap"
xdotool windowmove "$wid" 0 0
expect "lab: $mesh, $polygons polygons, closed, method auto, 2 lights"
check "at start-up"
ok "start-up line"
spy_titles
press "$wid" f
expect "frame rate on"
check "after f"
last_title_ms=$(now_ms)
start_ms=$(now_ms)
end_ms=$((start_ms + seconds * 1000))

# The first seconds: every view on at both extremes and between.
for wh in "4096 4096" "1 1" "600 600" "37 2900" "2900 37" "1000 700"; do
    # shellcheck disable=SC2086
    resize $wh
    names=()
    for k in v s c g; do
        names+=("$k")
        key_line "$k"
        expect "$line"
    done
    press "$wid" "${names[@]}"
    check "views on at $size"
    views_off
done
# Random actions until the time is up: sizes up to 4096 x 4096 for the first two thirds, then
# up to 1024 x 1024; the lab's own heap sampled every 10 s, every 5 s in the last third, each
# sample against the first, taken once every view has been drawn at both extremes. In twenty
# runs of six seeds, alone and beside a busy loop on every core, the samples held 9 blocks
# more than the first (made once, on first use) and up to 5.6 MB more (buffers grown to the
# largest silhouette met, then kept for reuse), then stayed flat. So a sample may hold 32
# blocks and 16 MB over the first. Kept on purpose for a test, a truth image per cast rose 35
# MB or more over the first, a 64 kB block per key press 70 blocks and a window's worth of
# bytes per resize 100 MB or more, each by the second sample.
random_action()
{
    case $((RANDOM % 4)) in
    0)
        # Sizes the program may never draw at, then one it must draw at.
        for ((k = RANDOM % 3; k > 0; k--)); do
            random_size
            press_keys 1
        done
        random_size
        frames_at_size
        ;;
    1) pointer_action ;;
    *) press_keys $((1 + RANDOM % 5)) ;;
    esac
}

block_bound=32
byte_bound=$((16 << 20))
samples=()
block_samples=()
all_samples=()
# sample_within: the sample holds at most block_bound blocks and byte_bound bytes over the first.
sample_within()
{
    samples+=("$sample")
    block_samples+=("$blocks")
    all_samples+=("$all_sample")
    local said="(blocks ${block_samples[*]}; bytes ${samples[*]}; every caller's bytes ${all_samples[*]})"
    [ "$blocks" -le $((block_samples[0] + block_bound)) ] ||
        fail "the lab's own heap at 600x600 holds $blocks blocks, $((blocks - block_samples[0])) over the first sample $said"
    [ "$sample" -le $((samples[0] + byte_bound)) ] ||
        fail "the lab's own heap at 600x600 holds $sample bytes, $((sample - samples[0])) over the first sample $said"
}
heap_sample 2
sample_within
memory_ms=$((start_ms + seconds * 2000 / 3))
next_sample_ms=$(($(now_ms) + 10000))
while [ "$(now_ms)" -lt "$end_ms" ]; do
    check_drawing
    if [ "$(now_ms)" -ge "$memory_ms" ] && [ "$largest" -eq 4096 ]; then
        ok "$presses key presses, $drags drags, $wheels wheel clicks and $resizes resizes up to 4096x4096"
        largest=1024
    fi
    if [ "$(now_ms)" -ge "$next_sample_ms" ]; then
        heap_sample 1
        sample_within
        next_sample_ms=$(($(now_ms) + (largest == 4096 ? 10000 : 5000)))
        continue
    fi
    random_action
done
heap_sample 1
sample_within

check_drawing
truths=$(grep -c '^truth: ' "$out")
ok "$presses key presses, $drags drags, $wheels wheel clicks, $picks still clicks in all, each followed by exactly its line; $truths truth lines, each of the right form"
ok "$resizes resizes (1x1 and 4096x4096 among them), $sized of them drawn at; $(fps_titles) frame-rate titles"
ok "the lab's own heap at 600x600: blocks ${block_samples[*]}, none more than $block_bound over the first; bytes ${samples[*]}, none more than $byte_bound over the first"
ok "(every caller's heap bytes at the same moments, not compared: ${all_samples[*]})"

close_window "$wid" 60
check "at exit"
ok "nothing more on stdout at exit"
