#!/usr/bin/env bash
# The real program under Xvfb: its console output, its window title and when it changes, what
# its window shows (read back from the server), its keys and the close a window manager makes.
# Usage: e2e_test.sh UMBRASCOPE WM_CLOSE WINDOW_GRAB WINDOW_EVENTS FRAME_CHECK
#   (needs $DISPLAY; see with_xvfb.sh)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
window_grab=$(realpath "$3")
window_events=$(realpath "$4")
frame_check=$(realpath "$5")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

startup_output >"$work/startup"

# Listening before the program starts, so its window's creation and every title are timed.
watch_windows "$window_events"
start_program "$bin"

# The first title update comes more than 1000 ms after start-up, so a title read as soon as
# the window exists is the one the window was created with.
find_window 20
found_ms=$(now_ms)
title=$(xdotool getwindowname "$wid")
[ "$title" = "Umbrascope  v0.9" ] || fail "initial title is '$title', want 'Umbrascope  v0.9'"
ok "initial title 'Umbrascope  v0.9'"
created=$(created_at "$wid")
[ -n "$created" ] || fail "window_events did not see window $wid created"

geometry=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 600x600 ] || fail "window is $geometry, want 600x600"
ok "window is 600x600"

# Read while the program still runs: a pipe is fully buffered unless the program line-buffers.
wait_lines "$startup_lines" 20
alive || fail "program ended during start-up"
same_output "$work/startup" "start-up output differs"
ok "banner, list length and the 12 edge lines, byte for byte, on a pipe while the program runs"

# The first frame-rate title: more than a second after start-up, which follows the window's
# creation. Both times are when window_events received the events; 50 ms allow for its own
# delays in reading them on a loaded machine.
until [ -n "$(fps_titles "$wid")" ]; do
    alive || fail "program ended before its first frame-rate title"
    # Due after a little more than a second; the rest is room for a loaded machine.
    [ $(($(now_ms) - found_ms)) -lt 5000 ] || fail "title still '$(xdotool getwindowname "$wid")' 5 s after the window appeared"
    sleep 0.02
done
read -r _ first_arrival title < <(fps_titles "$wid" | head -n 1)
[[ $title =~ ^Umbrascope\ \ v0\.9\ -\ fps\ :\ ([0-9]+)$ ]] || fail "title '$title' is not 'Umbrascope  v0.9 - fps : N'"
[ "${BASH_REMATCH[1]}" -gt 0 ] || fail "title shows $title: no frames drawn"
after=$(awk -v a="$first_arrival" -v c="$created" 'BEGIN { printf "%d", a - c }')
[ "$after" -ge 950 ] || fail "first title '$title' came $after ms after the window was created, want more than 1000"
[ "$after" -le 5000 ] || fail "first title '$title' came $after ms after the window was created, want at most 5 s"
ok "title '$title', $after ms after the window was created"

# More than a second after start-up, still nothing beyond the start-up lines.
same_output "$work/startup" "stdout changed before any key was pressed"
ok "nothing more on stdout before the first key"

# With no window manager freeglut puts the window at -1, -1, its top row and left column off
# the screen, where X keeps no pixels: moved to 0, 0 (the same size, so no reshape), the whole
# window can be read back.
xdotool windowmove --sync "$wid" 0 0 2>/dev/null || fail "xdotool could not move window $wid"
position=$(xwininfo -id "$wid" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF } END { print x "," y }')
[ "$position" = 0,0 ] || fail "window is at $position after the move, want 0,0"

# grab NAME: what the window shows now, as $work/NAME.png.
grab()
{
    "$window_grab" "$wid" "$work/$1.png" || fail "window_grab could not read window $wid"
}

# check_frames WHAT MODE NAME...: grabs each NAME (half a second apart) and holds them against
# the traced picture with frame_check MODE. A frame drawn before the last key may still be on
# screen at the first try, so a failed check is tried once more, a second later.
check_frames()
{
    local what=$1 mode=$2 try name files
    shift 2
    for try in 1 2; do
        files=()
        for name in "$@"; do
            [ ${#files[@]} -eq 0 ] || sleep 0.5
            grab "$name"
            files+=("$work/$name.png")
        done
        if "$frame_check" "$mode" "${files[@]}" >"$work/check" 2>&1; then
            sed "s|$work/||g; s/^/     /" "$work/check"
            ok "$what"
            return
        fi
        echo "---- frame_check $mode, try $try:"
        sed "s|$work/||g; s/^/     /" "$work/check"
        sleep 1
    done
    fail "$what"
}

# The keys, each as KEY:LINE|SHOWS: the line it prints, and what the window must show after it.
cp "$work/startup" "$work/want"
for case_ in "1: light0 is 0, light1 is 1|light1" "1: light0 is 1, light1 is 1|" \
    "q: light0 is 1, light1 is 1|" "2: light0 is 1, light1 is 0|light0" \
    "1: light0 is 0, light1 is 0|none" "1: light0 is 1, light1 is 0|" \
    "2: light0 is 1, light1 is 1|"; do
    key=${case_%%:*}
    rest=${case_#*:}
    line=${rest%|*}
    shows=${rest#*|}
    echo "$line" >>"$work/want"
    press "$wid" "$key"
    wait_lines "$(wc -l <"$work/want")" 10
    same_output "$work/want" "after key '$key'"
    ok "key '$key' prints '$line' while the program runs"

    # One frame after the key's line the window shows the new state; 0.2 s is ample.
    sleep 0.2
    case $shows in
    light1)
        check_frames "light 1 alone: the sky, the floor and the cube's top where the camera puts them, light 1's shadow where it casts it, and half a second later light 1 further round its orbit" \
            light1 light1-first light1-later
        ;;
    light0)
        check_frames "light 0 alone: the sky, the floor and the cube's top, and light 0's shadow where it casts it" \
            light0 light0
        ;;
    none)
        check_frames "no light: the sky in the clear colour, the floor and the cube in the ambient colour" \
            none none
        ;;
    esac
done

# By now seconds have passed: the later titles came about a second apart, by the server's
# time stamps of the changes. The program updates its title on the first frame more than
# 1000 ms after the last update; 50 ms allow for the way to the server, and a few seconds
# for a loaded machine.
deadline=$((SECONDS + 10))
while [ "$(fps_titles "$wid" | wc -l)" -lt 4 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "only $(fps_titles "$wid" | wc -l) frame-rate titles"
    sleep 0.1
done
gaps=$(fps_titles "$wid" | awk 'NR > 1 { printf "%s%d", (NR > 2 ? " " : ""), $1 - last } { last = $1 }')
for gap in $gaps; do
    if [ "$gap" -lt 950 ] || [ "$gap" -gt 3000 ]; then
        fail "frame-rate titles came $gaps ms apart, want each about a second (950 to 3000 ms)"
    fi
done
ok "frame-rate titles $gaps ms apart"

close_window "$wid" 10
same_output "$work/want" "stdout changed at exit"
ok "nothing more on stdout at exit"
