#!/usr/bin/env bash
# Soak: random key presses over every byte the keyboard callback can be given, and window
# sizes from 1 x 1 to 4096 x 4096, for a bounded time; then the window manager's close.
# Shows that frames keep coming, that each press prints exactly the state the presses so far
# imply, that the heap the program's own code holds stays as it was, and that the close ends
# the program with status 0.
# Usage: soak_test.sh UMBRASCOPE WM_CLOSE [SECONDS]
#   SECONDS, else $SOAK_SECONDS, else 60; $SOAK_SEED replaces the fixed seed. Needs a screen
#   of at least 4096 x 4096. CTest allows about a minute; an hour, from the build directory:
#   XVFB_SCREEN=4200x4200x24 ../tests/with_xvfb.sh bash ../tests/soak_test.sh \
#       umbrascope tests/wm_close 3600
#   The counting allocator is $HEAP_COUNT, else tests/libheap_count.so beside UMBRASCOPE.
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
seconds=${3:-${SOAK_SECONDS:-60}}
seed=${SOAK_SEED:-1729}
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# The memory check needs samples after the reference, taken some 12 s in, one per 10 s.
[ "$seconds" -ge 30 ] || { echo "soak_test.sh: SECONDS must be 30 or more, not $seconds"; exit 2; }
heap_count=$(realpath "${HEAP_COUNT:-$(dirname "$bin")/tests/libheap_count.so}")
[ -f "$heap_count" ] || fail "no counting allocator at $heap_count (build the heap_count target)"
echo "seed $seed, $seconds s"
RANDOM=$seed

# The key that gives each byte. freeglut hands the keyboard callback the first byte that
# XLookupString makes of the press, and the program never calls setlocale, so in the C locale
# a Latin-1 keysym (0x20-0xff, 0x80-0x9f included, though no keyboard has those) becomes its
# own value and Control maps '@'-'~' and space to 0x00-0x1f, '2' to 0x00, '3'-'7' to
# 0x1b-0x1f and '8' to 0x7f. So all 256 bytes are reachable:
#   0x00-0x1f  Control with a letter or sign, or BackSpace, Tab, Linefeed, Return, Escape
#   0x20-0x7e  the US keys, by keysym number (xdotool adds Shift where needed)
#   0x7f       Delete, or Control-8
#   0x80-0xff  Latin-1 keysyms the US map lacks; load_latin1_keys puts them on spare keys
# Keys that make no byte (Shift, Control, F1, the arrows, keysyms beyond Latin-1) go to GLUT's
# callback for function keys, which the program leaves unset: they print nothing, none is sent.
declare -a keys_of
keys_of[0]="ctrl+space ctrl+at ctrl+2 ctrl+grave"
letters=abcdefghijklmnopqrstuvwxyz
for ((b = 1; b <= 26; b++)); do
    keys_of[b]="ctrl+${letters:b-1:1}"
done
keys_of[8]+=" BackSpace"
keys_of[9]+=" Tab"
keys_of[10]+=" Linefeed"
keys_of[13]+=" Return"
keys_of[27]="Escape ctrl+bracketleft ctrl+3"
keys_of[28]="ctrl+backslash ctrl+4"
keys_of[29]="ctrl+bracketright ctrl+5"
keys_of[30]="ctrl+asciicircum ctrl+6 ctrl+asciitilde"
keys_of[31]="ctrl+underscore ctrl+7 ctrl+slash"
for ((b = 32; b <= 126; b++)); do
    keys_of[b]=$(printf '0x%02x' "$b")
done
keys_of[127]="Delete ctrl+8"
for ((b = 128; b <= 255; b++)); do
    keys_of[b]=$(printf '0x%02x' "$b")
done

# For a keysym missing from the map, xdotool binds a scratch keycode just while it sends and
# reverts it at once; a busy program looks the press up after the revert and loses it. So
# 0x80-0xff go on the multimedia keys (<I...>, none of them pressed here) for good, two to a
# key, the second with Shift. (Xvfb would drop the keymap at a reset; see hold_display.)
load_latin1_keys()
{
    xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null || fail "xkbcomp could not read the keymap"
    awk '
        /^xkb_keycodes/ { keycodes = 1 }
        keycodes && match($0, /^ *<I[0-9]+> *=/) {
            name = $0; sub(/^ *</, "", name); sub(/>.*/, "", name); spare[n++] = name
        }
        /^xkb_symbols/ { symbols = 1 }
        /^};/ {
            if (symbols)
                for (i = 0; i < 64 && i < n; i++)
                    printf "    override key <%s> { type= \"TWO_LEVEL\", symbols[Group1]= [ 0x%x, 0x%x ] };\n", spare[i], 128 + 2 * i, 129 + 2 * i
            keycodes = 0; symbols = 0
        }
        { print }
    ' "$work/keymap.xkb" >"$work/latin1.xkb"
    xkbcomp -w0 "$work/latin1.xkb" "$DISPLAY" || fail "xkbcomp could not load the keymap"
    # The server's map must now hold the multimedia keys exactly as compiled here.
    xkbcomp -w0 -xkb "$work/latin1.xkb" "$work/want.xkb"
    xkbcomp -xkb "$DISPLAY" "$work/got.xkb" 2>/dev/null
    local keys='/^ *key <I[0-9]+> / { on = 1 } on { print } on && /};/ { on = 0 }'
    cmp -s <(awk "$keys" "$work/want.xkb") <(awk "$keys" "$work/got.xkb") ||
        fail "the server did not take the keymap with 0x80-0xff"
    ok "0x80-0xff on 64 spare keys"
}

# Every byte once per round, in a fresh shuffled order each round.
declare -a order
next=256
next_byte()
{
    if [ "$next" -ge 256 ]; then
        local i j t
        for ((i = 0; i < 256; i++)); do order[i]=$i; done
        for ((i = 255; i > 0; i--)); do
            j=$((RANDOM % (i + 1)))
            t=${order[i]}
            order[i]=${order[j]}
            order[j]=$t
        done
        next=0
    fi
    byte=${order[next]}
    next=$((next + 1))
}

light0=1
light1=1
presses=0
declare -A seen
# send_bytes BYTE...: their keys in one xdotool call, then exactly their status lines.
send_bytes()
{
    local names=() byte alternatives
    for byte in "$@"; do
        read -ra alternatives <<<"${keys_of[byte]}"
        names+=("${alternatives[RANDOM % ${#alternatives[@]}]}")
        if [ "$byte" -eq 49 ]; then
            light0=$((1 - light0))
        elif [ "$byte" -eq 50 ]; then
            light1=$((1 - light1))
        fi
        echo " light0 is $light0, light1 is $light1" >>"$work/want"
        seen[$byte]=1
    done
    press "$wid" "${names[@]}"
    presses=$((presses + $#))
    wait_lines "$(wc -l <"$work/want")" 60
    same_output "$work/want" "status lines after keys ${names[*]} at ${size} (press $presses)"
}

# press_keys COUNT: the next COUNT bytes of the shuffled rounds.
press_keys()
{
    local bytes=() k
    for ((k = 0; k < $1; k++)); do
        next_byte
        bytes+=("$byte")
    done
    send_bytes "${bytes[@]}"
}

size=600x600
resizes=0
# resize W H: the window must take the size; the gap check below sees frames keep coming.
resize()
{
    xdotool windowsize "$wid" "$1" "$2" 2> >(grep -v 'XGetInputFocus returned' >&2)
    size=$1x$2
    local deadline=$((SECONDS + 10)) got
    while :; do
        got=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
        [ "$got" = "$size" ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "window is $got 10 s after asking for $size"
        sleep 0.02
    done
    resizes=$((resizes + 1))
}

# Title updates come a little more than a second apart while frames are drawn, a frame at
# 4096 x 4096 later on two busy cores: only a long silence, 30 s, means drawing has stopped.
last_updates=0
last_update_ms=0
check_drawing()
{
    local n
    n=$(title_updates)
    if [ "$n" -gt "$last_updates" ]; then
        last_updates=$n
        last_update_ms=$(now_ms)
    elif [ $(($(now_ms) - last_update_ms)) -gt 30000 ]; then
        fail "no title update for 30 s at $size: the program stopped drawing"
    fi
}

# random_size: a size spread over every scale, the two extremes often.
random_size()
{
    local w=$((1 + RANDOM % (1 << (RANDOM % 13)))) h=$((1 + RANDOM % (1 << (RANDOM % 13))))
    case $((RANDOM % 4)) in
    0) w=1 h=1 ;;
    1) w=4096 h=4096 ;;
    esac
    resize "$w" "$h"
}

# frames_at_size SECONDS: keys until two title updates have come at the current size (the
# first might still count a frame of the size before), within SECONDS.
frames_at_size()
{
    local want=$(($(title_updates) + 2)) deadline=$(($(now_ms) + $1 * 1000))
    while [ "$(title_updates)" -lt "$want" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "no frames drawn at $size for $1 s"
        press_keys $((1 + RANDOM % 4))
    done
    sized=$((sized + 1))
    check_drawing
}
sized=0

# heap_at_600 SECONDS: back at 600 x 600 for SECONDS, keys meanwhile, then the program's own
# heap bytes and blocks (see heap_count.cpp), each the least of 10 readings 50 ms apart: a
# block held by a frame under way is not in all of them, one kept for good is.
heap_at_600()
{
    resize 600 600
    local until=$(($(now_ms) + $1 * 1000)) k
    while [ "$(now_ms)" -lt "$until" ]; do
        press_keys 1
        check_drawing
        sleep 0.1
    done
    sample= blocks=
    for ((k = 0; k < 10; k++)); do
        # shellcheck disable=SC2046
        set -- $(od -An -t d8 -w32 -N 32 "$work/heap")
        [ -z "$sample" ] || [ "$1" -lt "$sample" ] && sample=$1
        [ -z "$blocks" ] || [ "$2" -lt "$blocks" ] && blocks=$2
        sleep 0.05
    done
}

startup_output >"$work/startup"
cp "$work/startup" "$work/want"
# Resident memory would not do: glibc keeps what big frames' buffers freed, Mesa keeps buffers
# of earlier sizes until frames at the new size come (fewer on a loaded machine), and neither
# is the program's. The counting allocator tells the program's own blocks from the driver's.
start_program env LD_PRELOAD="$heap_count" HEAP_COUNT_FILE="$work/heap" "$bin"
find_window 20
[ "$(stat -c %s "$work/heap" 2>/dev/null)" = 32 ] || fail "no heap counts from $heap_count in $work/heap"
wait_lines "$startup_lines" 20
same_output "$work/startup" "start-up output differs"
ok "start-up output"
spy_titles
load_latin1_keys
last_update_ms=$(now_ms)
start_ms=$(now_ms)
end_ms=$((start_ms + seconds * 1000))

# The first seconds: the four light states at both extremes and at sizes between, before the
# reference sample is taken.
for wh in "4096 4096" "1 1" "600 600" "37 2900" "2900 37" "1000 700"; do
    # shellcheck disable=SC2086
    resize $wh
    for byte in 49 50 49 50; do
        send_bytes "$byte"
        sleep 0.2
    done
done
heap_at_600 2
baseline=$sample baseline_blocks=$blocks
ok "reference heap of the program's own at 600x600: $baseline bytes in $baseline_blocks blocks"
samples="$baseline"
next_sample_ms=$(($(now_ms) + 10000))

while [ "$(now_ms)" -lt "$end_ms" ]; do
    check_drawing
    if [ "$(now_ms)" -ge "$next_sample_ms" ]; then
        heap_at_600 1
        samples+=" $sample"
        # The program allocates its edge list at start-up and nothing after: whatever the
        # state, its own heap is the same to the byte (424 bytes in 13 blocks). A block or a
        # byte more is kept by something it did since.
        [ "$sample" -le "$baseline" ] && [ "$blocks" -le "$baseline_blocks" ] ||
            fail "the program's own heap at 600x600 grew to $sample bytes in $blocks blocks (reference $baseline in $baseline_blocks; samples $samples)"
        next_sample_ms=$(($(now_ms) + 10000))
        continue
    fi
    # A storm of sizes the program may never draw at, then one it must draw at.
    for ((k = RANDOM % 3; k > 0; k--)); do
        random_size
        press_keys 1
    done
    random_size
    frames_at_size 60
done
check_drawing
ok "$presses key presses, ${#seen[@]} distinct bytes, each followed by exactly its status line"
ok "$resizes resizes (1x1 and 4096x4096 among them), $sized of them drawn at; $(title_updates) title updates, none more than 30 s apart"
ok "the program's own heap at 600x600 (bytes): $samples; none over the reference"

sed -n 's/.* - fps : \([0-9]*\)"$/\1/p' "$work/titles" >"$work/figures"
figures="lowest $(sort -n "$work/figures" | head -n 1), highest $(sort -n "$work/figures" | tail -n 1)"
figures+=", $(awk '{ n += $1 } END { print n }' "$work/figures") frames in all"
grep ' - fps : ' "$work/titles" | grep -qv ' - fps : [1-9][0-9]*"$' && fail "a title shows no frames: $(grep -v ' - fps : [1-9]' "$work/titles" | head -n 1)"
ok "every title figure is positive ($figures)"

close_window "$wid" 30
same_output "$work/want" "stdout changed at exit"
ok "nothing more on stdout at exit"
