#!/usr/bin/env bash
# How the real programs start under Xvfb when something around them is wrong: a standard output
# closed at once, a window without stencil bits, a wrong command line with no display.
# Usage: startup_test.sh UMBRASCOPE WM_CLOSE SNAPSHOT NO_STENCIL_GLX   (needs $DISPLAY)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
snapshot=$(realpath "$3")
no_stencil=$(realpath "$4")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# stderr without Mesa's notice that vblank_mode is set (with_xvfb.sh sets it).
own_stderr() { grep -v '^ATTENTION: default value of option vblank_mode' "$1"; }

# A PNG file begins with these 8 bytes.
is_png() { cmp -s -n 8 "$1" <(printf '\x89PNG\r\n\x1a\n'); }

# -- umbrascope | head -n 1: the reader goes away, the program stays --
hold_display
mkfifo "$work/fifo"
head -n 1 "$work/fifo" >"$out" &
reader=$!
"$bin" >"$work/fifo" 2>"$err" &
pid=$!
deadline=$((SECONDS + 20))
while kill -0 "$reader" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "head -n 1 read no line in 20 s"
    sleep 0.02
done
[ "$(cat -A "$out")" = 'Gloamworks $' ] || fail "head -n 1 read '$(cat -A "$out")', want 'Gloamworks \$'"
ok "head -n 1 reads 'Gloamworks ' and closes the pipe"

find_window 20
spy_titles
# The key's status line goes to the closed pipe: a write that fails, after which the program
# must go on. Two more title updates show it drew frames after handling the key.
press "$wid" 1
updates=$(title_updates)
deadline=$((SECONDS + 10))
while [ "$(title_updates)" -lt $((updates + 2)) ]; do
    alive || fail "program ended after writing to the closed pipe"
    [ "$SECONDS" -lt "$deadline" ] || fail "no two title updates within 10 s of the key"
    sleep 0.05
done
ok "a key's status line written to the closed pipe: the program keeps drawing"
close_window "$wid" 10

# -- A window without stencil bits: a clear end, not a run without shadows --
stencil_line='umbrascope: the window has no stencil buffer, which the shadows need; no visual with stencil bits was found'
for program in umbrascope umbrascope_snapshot; do
    # Of the console output only what comes before the window: no edge list, no "wrote".
    case $program in
    umbrascope)
        command=("$bin")
        printf 'Gloamworks \n\n' >"$work/want"
        ;;
    umbrascope_snapshot)
        command=("$snapshot" "$work/no-stencil.png")
        : >"$work/want"
        ;;
    esac
    status=0
    LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD:}$no_stencil" timeout 20 "${command[@]}" \
        >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" -ne 124 ] || fail "$program still runs 20 s after start on a GLX without stencil"
    [ "$status" -eq 1 ] || fail "$program exit status $status on a GLX without stencil, want 1"
    [ "$(own_stderr "$work/stderr")" = "$stencil_line" ] ||
        fail "$program stderr on a GLX without stencil: '$(own_stderr "$work/stderr")'"
    cmp -s "$work/want" "$work/stdout" ||
        fail "$program stdout on a GLX without stencil: '$(cat -A "$work/stdout")'"
    [ ! -e "$work/no-stencil.png" ] || fail "$program wrote a frame without stencil"
    ok "$program without stencil bits: exit status 1, one line on stderr, nothing drawn"
done

# -- umbrascope_snapshot's command line, checked before any display is opened --
usage='usage: umbrascope_snapshot [GLUT OPTIONS] OUT.png [X0 Y0 Z0 X1 Y1 Z1]'
# arguments | first stderr line
while IFS='|' read -r arguments first; do
    read -ra args <<<"$arguments"
    status=0
    env -u DISPLAY "$snapshot" "${args[@]}" >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" -eq 2 ] || fail "snapshot '$arguments' with no display: exit status $status, want 2"
    [ "$(head -n 1 "$work/stderr")" = "$first" ] ||
        fail "snapshot '$arguments': stderr begins '$(head -n 1 "$work/stderr")', want '$first'"
    grep -qxF "$usage" "$work/stderr" || fail "snapshot '$arguments': no usage line on stderr"
    [ ! -s "$work/stdout" ] || fail "snapshot '$arguments' printed on stdout"
    ok "snapshot '$arguments' with no display: usage, exit status 2"
done <<EOF_CASES
|$usage
out.png 1 2 3|$usage
out.png 1 2 3 4 5 6 7|$usage
-display :0|$usage
out.png -display|$usage
-sync -iconic|$usage
out.png 1 2 3 4 5 x|umbrascope_snapshot: not a number: x
EOF_CASES

# A right command line is not turned away: with no display it gets as far as opening one.
status=0
env -u DISPLAY "$snapshot" "$work/shot.png" >"$work/stdout" 2>"$work/stderr" || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 2 ]; then
    fail "snapshot OUT.png with no display: exit status $status, want a failure other than 2"
fi
! grep -q usage "$work/stderr" || fail "snapshot OUT.png with no display printed its usage"
ok "snapshot OUT.png with no display: no usage, exit status $status from opening the display"

# GLUT's options still reach GLUT: the display given with -display is the one drawn on.
env -u DISPLAY "$snapshot" -display "$DISPLAY" "$work/shot.png" -4 7 4.5 -4 8 4 \
    >"$work/stdout" 2>"$work/stderr" || fail "snapshot -display $DISPLAY OUT.png X0..Z1 failed"
is_png "$work/shot.png" || fail "snapshot -display $DISPLAY wrote no PNG"
ok "snapshot -display $DISPLAY OUT.png X0..Z1: GLUT's option taken, PNG written"
