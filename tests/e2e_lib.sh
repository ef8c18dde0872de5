# Sourced by the shell tests: a work folder removed at exit, with whatever the script started,
# and the lines its checks print. For the end-to-end scripts: runs the real program under the
# current $DISPLAY with its stdout on a pipe, finds its window, waits for its console lines and
# for its exit.
# Each check prints one line. A wrong result given to fail ends the script with status 1; one
# given to bad is counted and the script goes on, to end with finish.

work=$(mktemp -d)
out=$work/stdout
err=$work/stderr
pid=
reader=
helpers=() # other background processes of the script, ended at exit

ok() { echo "ok   $*"; }

failures=0
bad()
{
    echo "FAIL $*"
    failures=$((failures + 1))
}

# finish: the count of bad results and status 1, or "all passed" and status 0.
finish()
{
    if [ "$failures" -ne 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "all passed"
    exit 0
}

fail()
{
    echo "FAIL $*"
    if [ -s "$out" ]; then
        echo "---- last stdout lines (cat -A):"
        tail -n 8 "$out" | cat -A
    fi
    if [ -s "$err" ]; then
        echo "---- last stderr lines:"
        grep -v 'XGetInputFocus returned' "$err" | tail -n 8
    fi
    exit 1
}

cleanup()
{
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    [ -n "$reader" ] && wait "$reader" 2>/dev/null
    local helper
    for helper in "${helpers[@]}"; do
        kill "$helper" 2>/dev/null
        wait "$helper" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

alive() { kill -0 "$pid" 2>/dev/null; }

# An Xvfb started without -noreset resets itself whenever its last client leaves, and refuses
# a client that connects during the reset ("failed to open display"); it also drops a loaded
# keymap. with_xvfb.sh passes -noreset, but one idle client held for the whole script keeps
# these scripts safe on any server.
hold_display()
{
    [ -s "$work/holder" ] && return
    xprop -root -spy WM_NAME >"$work/holder" 2>&1 &
    helpers+=($!)
    local deadline=$((SECONDS + 10))
    # xprop prints the property (or its absence) once it is connected.
    until [ -s "$work/holder" ]; do
        kill -0 "${helpers[-1]}" 2>/dev/null || fail "cannot connect to the X server at $DISPLAY"
        [ "$SECONDS" -lt "$deadline" ] || fail "no connection to the X server at $DISPLAY after 10 s"
        sleep 0.02
    done
}

# start_program CMD...: CMD's stdout goes through a pipe (a FIFO read by cat into $out), so it
# is not a terminal and stdio would buffer it fully unless the program says otherwise.
start_program()
{
    hold_display
    mkfifo "$work/fifo"
    cat "$work/fifo" >"$out" &
    reader=$!
    "$@" >"$work/fifo" 2>"$err" &
    pid=$!
}

lines() { wc -l <"$out"; }

# lab_lines FILE: the lab's stderr in FILE without Mesa's note that vblank_mode (with_xvfb.sh sets
# it to 0) overrides its default: that line is not the lab's.
lab_lines() { grep -v '^ATTENTION: default value of option' "$1"; }

# press WID KEY...: xdotool key, without the warning it prints about Xvfb's input focus.
press()
{
    local wid=$1
    shift
    xdotool key --window "$wid" "$@" 2> >(grep -v 'XGetInputFocus returned' >&2)
}

# wait_lines N SECONDS: until stdout holds at least N lines, while the program runs.
wait_lines()
{
    local deadline=$((SECONDS + $2))
    while [ "$(lines)" -lt "$1" ]; do
        alive || fail "program ended (after $(lines) of $1 lines)"
        [ "$SECONDS" -lt "$deadline" ] || fail "only $(lines) of $1 stdout lines after $2 s"
        sleep 0.02
    done
}

# find_window SECONDS: sets wid to the program's window once it exists.
find_window()
{
    local deadline=$((SECONDS + $1))
    wid=
    while :; do
        wid=$(xdotool search --name '^Umbrascope' 2>/dev/null | head -n 1)
        [ -n "$wid" ] && break
        alive || fail "program ended before its window appeared"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window titled Umbrascope after $1 s"
        sleep 0.02
    done
}

# spy_titles: from now on $work/titles gains a line at every setting of the window's title,
# whether the text changed or not; title_updates counts those that show a frame rate.
spy_titles()
{
    xprop -spy -id "$wid" WM_NAME >"$work/titles" 2>/dev/null &
    helpers+=($!)
    local deadline=$((SECONDS + 10))
    # The first line, the title as it stands, shows that xprop is listening.
    until [ -s "$work/titles" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "xprop could not watch window $wid"
        sleep 0.02
    done
}
title_updates() { grep -c ' - fps : ' "$work/titles"; }

# watch_windows WINDOW_EVENTS: from now on $work/events gains a line for every top-level window
# created and every setting of its title, timed (see window_events.cpp). Start it before the
# program, so the program's window is seen as it is created.
watch_windows()
{
    hold_display
    "$1" >"$work/events" 2>&1 &
    helpers+=($!)
    local deadline=$((SECONDS + 10))
    until grep -q '^ready$' "$work/events"; do
        kill -0 "${helpers[-1]}" 2>/dev/null || fail "window_events ended: $(cat "$work/events")"
        [ "$SECONDS" -lt "$deadline" ] || fail "window_events not listening after 10 s"
        sleep 0.02
    done
}

# created_at WID: when window_events saw the window created (ms, monotonic clock), or nothing.
created_at() { awk -v w="$1" '$1 == "created" && $2 == w { print $3; exit }' "$work/events"; }

# fps_titles WID: "SERVER_TIME ARRIVAL TEXT" for each frame-rate title the window was given.
fps_titles()
{
    # Not through awk's fields: they would fold the title's double space.
    awk -v w="$1" '$1 == "title" && $2 == w && / - fps : / { sub(/^title [0-9]+ /, ""); print }' "$work/events"
}

# close_window WID SECONDS: the window manager's close, then the exit status must be 0.
close_window()
{
    "$wm_close" "$1" || fail "wm_close could not send WM_DELETE_WINDOW to $1"
    local deadline=$((SECONDS + $2)) status
    while alive; do
        [ "$SECONDS" -lt "$deadline" ] || fail "program still running $2 s after WM_DELETE_WINDOW"
        sleep 0.05
    done
    wait "$pid"
    status=$?
    pid=
    wait "$reader"
    reader=
    [ "$status" -eq 0 ] || fail "exit status $status after WM_DELETE_WINDOW, want 0"
    ok "WM_DELETE_WINDOW ends the program with exit status 0"
}

# The console output of start-up, byte for byte: banner, then the cube's edge list.
startup_output()
{
    printf 'Gloamworks \n\n'
    printf ' listlength is : 12\n'
    local edge
    for edge in "0 3 2 4" "3 2 1 7" "2 1 0 6" "1 0 3 5" "4 5 6 0" "5 6 7 1" \
        "6 7 4 2" "7 4 5 3" "1 5 4 2" "4 0 1 7" "2 6 5 3" "3 7 6 0"; do
        # shellcheck disable=SC2086
        printf ' edge %s %s between %s and %s \n' $edge
    done
}
startup_lines=15

# same_output FILE WHAT: stdout so far must equal FILE byte for byte.
same_output()
{
    if ! cmp -s "$1" "$out"; then
        echo "---- want / got, as cat -A:"
        diff <(cat -A "$1") <(cat -A "$out") | head -n 20
        fail "$2"
    fi
}

# Wall-clock milliseconds, for deadlines finer than $SECONDS.
now_ms()
{
    local t=${EPOCHREALTIME/[.,]/}
    echo $((10#$t / 1000))
}

# move_to_origin: the window $wid moved to 0, 0, wholly on the screen, whose edge would
# otherwise cut a grab of it.
move_to_origin()
{
    xdotool windowmove "$wid" 0 0
    local deadline=$((SECONDS + 10))
    until xwininfo -id "$wid" | grep -q 'Absolute upper-left X:  0$'; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the window did not move to 0, 0"
        sleep 0.05
    done
}

# steady_grab NAME: the window's picture (through $window_grab) once two grabs in a row agree,
# as $work/NAME.png.
steady_grab()
{
    local deadline=$((SECONDS + 20))
    "$window_grab" "$wid" "$work/a.png" || fail "window_grab failed"
    while :; do
        sleep 0.15
        "$window_grab" "$wid" "$work/b.png" || fail "window_grab failed"
        cmp -s "$work/a.png" "$work/b.png" && break
        [ "$SECONDS" -lt "$deadline" ] || fail "no steady frame for $1 within 20 s"
        mv "$work/b.png" "$work/a.png"
    done
    mv "$work/b.png" "$work/$1.png"
}
