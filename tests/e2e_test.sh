#!/usr/bin/env bash
# The real program under Xvfb: its console output, its window title, its keys and the close a
# window manager makes.
# Usage: e2e_test.sh UMBRASCOPE WM_CLOSE   (needs $DISPLAY; see with_xvfb.sh)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

startup_output >"$work/startup"

start_program "$bin"

# The first title update comes more than 1000 ms after start-up, so a title read as soon as
# the window exists is the one the window was created with.
find_window 20
found_ms=$(now_ms)
title=$(xdotool getwindowname "$wid")
[ "$title" = "Umbrascope  v0.9" ] || fail "initial title is '$title', want 'Umbrascope  v0.9'"
ok "initial title 'Umbrascope  v0.9'"

geometry=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 600x600 ] || fail "window is $geometry, want 600x600"
ok "window is 600x600"

# Read while the program still runs: a pipe is fully buffered unless the program line-buffers.
wait_lines "$startup_lines" 20
alive || fail "program ended during start-up"
same_output "$work/startup" "start-up output differs"
ok "banner, list length and the 12 edge lines, byte for byte, on a pipe while the program runs"

while :; do
    title=$(xdotool getwindowname "$wid")
    [ "$title" != "Umbrascope  v0.9" ] && break
    # Due after a little more than a second; the rest is room for a loaded machine.
    [ $(($(now_ms) - found_ms)) -lt 5000 ] || fail "title still '$title' 5 s after the window appeared"
    sleep 0.05
done
[[ $title =~ ^Umbrascope\ \ v0\.9\ -\ fps\ :\ ([0-9]+)$ ]] || fail "title '$title' is not 'Umbrascope  v0.9 - fps : N'"
[ "${BASH_REMATCH[1]}" -gt 0 ] || fail "title shows $title: no frames drawn"
ok "title '$title', $(($(now_ms) - found_ms)) ms after the window appeared"

# More than a second after start-up, still nothing beyond the start-up lines.
same_output "$work/startup" "stdout changed before any key was pressed"
ok "nothing more on stdout before the first key"

cp "$work/startup" "$work/want"
for case_ in "1: light0 is 0, light1 is 1" "1: light0 is 1, light1 is 1" \
    "q: light0 is 1, light1 is 1" "2: light0 is 1, light1 is 0"; do
    key=${case_%%:*}
    line=${case_#*:}
    echo "$line" >>"$work/want"
    press "$wid" "$key"
    wait_lines "$(wc -l <"$work/want")" 10
    same_output "$work/want" "after key '$key'"
    ok "key '$key' prints '$line' while the program runs"
done

close_window "$wid" 10
same_output "$work/want" "stdout changed at exit"
ok "nothing more on stdout at exit"
