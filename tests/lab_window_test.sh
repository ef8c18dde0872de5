#!/usr/bin/env bash
# umbrascope-lab's window under Xvfb, driven by xdotool: its start-up line and title, no drawing
# while nothing changes, every key's line and the state it names, drags and the wheel moving
# the camera by the amounts their lines say, and the three ways out, each with status 0.
# Usage: lab_window_test.sh UMBRASCOPE_LAB WM_CLOSE   (needs $DISPLAY; see with_xvfb.sh)
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

base_title="Umbrascope lab - cube - auto"

# expect LINE...: each line is what the next press or drag must print, in order.
expect()
{
    printf '%s\n' "$@" >>"$work/want"
}

# check WHAT: stdout holds exactly the lines expected so far.
check()
{
    wait_lines "$(wc -l <"$work/want")" 20
    sleep 0.1
    same_output "$work/want" "$1"
}

# cpu_ticks: user + system clock ticks the program has used, all its threads together.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

# wait_title PATTERN SECONDS: until the window's title matches the extended regex.
wait_title()
{
    local deadline=$((SECONDS + $2))
    until [[ $(xdotool getwindowname "$wid") =~ $1 ]]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "title '$(xdotool getwindowname "$wid")' does not match '$1' after $2 s"
        sleep 0.05
    done
    title=$(xdotool getwindowname "$wid")
}

# The expected camera after a drag, from the camera before it, worked out here from the stated
# rates: orbit 0.5 degrees per pixel (right turns the eye to the left, down raises it, within
# +-89 degrees), pan 0.002 x distance per pixel against the side vector and along up.
# camera_after orbit|pan EX EY EZ TX TY TZ DX DY: prints "ex ey ez tx ty tz".
camera_after()
{
    awk -v mode="$1" -v ex="$2" -v ey="$3" -v ez="$4" -v tx="$5" -v ty="$6" -v tz="$7" \
        -v dx="$8" -v dy="$9" 'BEGIN {
        pi = atan2(0, -1)
        ox = ex - tx; oy = ey - ty; oz = ez - tz
        r = sqrt(ox * ox + oy * oy + oz * oz)
        if (mode == "orbit") {
            az = atan2(ox, oz) - dx * 0.5 * pi / 180
            el = atan2(oy, sqrt(ox * ox + oz * oz)) + dy * 0.5 * pi / 180
            if (el > 89 * pi / 180) el = 89 * pi / 180
            if (el < -89 * pi / 180) el = -89 * pi / 180
            printf "%.6f %.6f %.6f %s %s %s\n", tx + r * cos(el) * sin(az), ty + r * sin(el),
                tz + r * cos(el) * cos(az), tx, ty, tz
        } else {
            fx = -ox / r; fy = -oy / r; fz = -oz / r
            sx = -fz; sz = fx; s = sqrt(sx * sx + sz * sz); sx /= s; sz /= s
            ux = -sz * fy; uy = sz * fx - sx * fz; uz = sx * fy
            k = 0.002 * r
            mx = (-dx * sx + dy * ux) * k; my = dy * uy * k; mz = (-dx * sz + dy * uz) * k
            printf "%.6f %.6f %.6f %.6f %.6f %.6f\n", ex + mx, ey + my, ez + mz, tx + mx, ty + my, tz + mz
        }
    }'
}

# camera_of LINE: the six numbers of a "camera eye (..) target (..)" line.
camera_of() { sed -E 's/^camera eye \(([^,]+), ([^,]+), ([^)]+)\) target \(([^,]+), ([^,]+), ([^)]+)\)$/\1 \2 \3 \4 \5 \6/' <<<"$1"; }

# near_camera LINE WANT WHAT: each printed number within 0.011 of the worked-out one (two
# decimals printed; the program rounds its floats, this script its doubles).
near_camera()
{
    [[ $1 =~ ^camera\ eye\ \(-?[0-9]+\.[0-9]{2},\ -?[0-9]+\.[0-9]{2},\ -?[0-9]+\.[0-9]{2}\)\ target\ \(-?[0-9]+\.[0-9]{2},\ -?[0-9]+\.[0-9]{2},\ -?[0-9]+\.[0-9]{2}\)$ ]] ||
        fail "$3: '$1' is not a camera line with two decimals"
    [[ $1 == *"-0.00"* ]] && fail "$3: '$1' prints -0.00"
    awk -v got="$(camera_of "$1")" -v want="$2" 'BEGIN {
        n = split(got, g, " "); split(want, w, " ")
        for (i = 1; i <= 6; i++) if (g[i] - w[i] > 0.011 || w[i] - g[i] > 0.011) exit 1
    }' || fail "$3: printed '$1', worked out $(printf '%.2f ' $2)"
    ok "$3: '$1'"
}

# last_line: the newest stdout line.
last_line() { tail -n 1 "$out"; }

# drag BUTTON X0 Y0 X1 Y1 [MODIFIER]: press at (X0, Y0), move in three steps, release at (X1, Y1).
drag()
{
    [ -n "${6:-}" ] && xdotool keydown "$6"
    xdotool mousemove --window "$wid" "$2" "$3" mousedown "$1" \
        mousemove --window "$wid" $((($2 * 2 + $4) / 3)) $((($3 * 2 + $5) / 3)) \
        mousemove --window "$wid" $((($2 + $4 * 2) / 3)) $((($3 + $5 * 2) / 3)) \
        mousemove --window "$wid" "$4" "$5" mouseup "$1" 2> >(grep -v 'XGetInputFocus returned' >&2)
    [ -n "${6:-}" ] && xdotool keyup "$6"
    true
}

# -- Start-up, title, nothing drawn while nothing changes --
start_program "$bin" --size 400x300
find_window 20
expect "lab: cube, 6 polygons, closed, method auto, 2 lights"
check "start-up line"
ok "start-up line: $(head -n 1 "$out")"

title=$(xdotool getwindowname "$wid")
[ "$title" = "$base_title" ] || fail "title '$title', want '$base_title'"
geometry=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 400x300 ] || fail "window is $geometry, want 400x300"
ok "title '$title', window 400x300"
# with_xvfb.sh sets vblank_mode, which Mesa's driver remarks on as it loads: not the lab's line.
grep -q 'vblank_mode' "$err" && fail "Mesa's vblank_mode notice reached standard error: $(cat "$err")"
ok "no driver notice on standard error"

sleep 0.5
before=$(cpu_ticks)
sleep 1
idle=$(($(cpu_ticks) - before))
[ "$idle" -le 5 ] || fail "$idle clock ticks of CPU in one idle second: the window keeps drawing"
same_output "$work/want" "stdout changed with no key pressed"
ok "idle: $idle clock ticks in a second, nothing printed"

# -- Every key: its line, in order --
# The states they name follow from the sequence: methods cycle from auto, lights toggle, the
# selection wraps over the two lights given, the light moves in quarters of the fitted scale.
steps=(
    "m|method zpplus" "m|method zpass" "m|method zfail" "m|method auto"
    "t|two-sided on" "t|two-sided off"
    "1|light 0 off" "2|light 1 off" "1|light 0 on" "2|light 1 on" "3|light 2 absent" "4|light 3 absent"
    "l|selected light 1" "Right|light 1 at (3.25, 5.00, -2.00)" "l|selected light 0"
    "Right|light 0 at (-2.75, 6.00, 2.00)" "Up|light 0 at (-2.75, 6.00, 1.75)"
    "Prior|light 0 at (-2.75, 6.25, 1.75)" "Next|light 0 at (-2.75, 6.00, 1.75)"
    "Next|light 0 at (-2.75, 5.75, 1.75)" "Left|light 0 at (-3.00, 5.75, 1.75)"
    "Down|light 0 at (-3.00, 5.75, 2.00)"
    "o|lights at (-3.00, 6.00, 2.00), (3.00, 5.00, -2.00)"
    "v|volumes lines" "v|volumes filled" "v|volumes off"
    "a|volumes of the selected light" "a|volumes of every light"
    "e|volumes infinite" "e|volumes clamped"
    "k|markers off" "k|markers on" "b|heads-up off" "b|heads-up on"
    "s|silhouettes on" "s|silhouettes off" "c|counts on" "c|counts off"
    "h|help on" "h|help off" "question|help on" "F1|help off"
    "plus|camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"
    "minus|camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"
    "KP_Add|camera eye (0.00, 3.75, 7.20) target (0.00, 1.50, 0.00)"
    "equal|camera eye (0.00, 3.53, 6.48) target (0.00, 1.50, 0.00)"
    "r|camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"
    "y|camera eye (-3.00, 6.00, 2.00) target (0.00, 2.00, 0.00)"
    "y|camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"
    "M|method zpplus" "V|volumes lines" "V|volumes filled" "V|volumes off" "M|method zpass"
    "M|method zfail" "M|method auto"
    "x|inspector cleared" "at|key 64 does nothing" "Return|key 13 does nothing"
    "u|key 117 does nothing" "F2|pipeline shaders" "F2|pipeline fixed"
    "F5|special key 5 does nothing" "Home|special key 106 does nothing"
    "w|panes on: zpass, zfail, truth" "w|panes off" "space|lights moving" "space|lights paused"
)
for step in "${steps[@]}"; do
    key=${step%%|*}
    expect "${step#*|}"
    press "$wid" "$key"
    check "after key $key"
done
ok "${#steps[@]} keys, each printing exactly its line: methods, two-sided, lights 0-3, selection, moves, lights back, views, markers, heads-up, zoom, reset, the light's eye, upper case, others, panes, moving lights"


# The title names the method; Shift alone is no key of its own and prints nothing.
press "$wid" m
expect "method zpplus"
check "m"
wait_title "^Umbrascope lab - cube - zpplus$" 5
press "$wid" Shift_L Control_L
press "$wid" m m m
expect "method zpass" "method zfail" "method auto"
check "Shift_L and Control_L alone print nothing"
wait_title "^$base_title\$" 5
ok "title follows the method ('... - zpplus', back to '$base_title'); Shift and Control alone print nothing"

# -- Truth: its line after the first frame --
press "$wid" g
wait_lines $(($(wc -l <"$work/want") + 2)) 20
sed -n "$(($(wc -l <"$work/want") + 1))p" "$out" | grep -qx 'truth on' || fail "g did not print 'truth on' first"
truth_line=$(last_line)
[[ $truth_line =~ ^truth:\ [0-9]+\ pixels\ differ\ \([0-9]+\.[0-9]{2}%\)$ ]] || fail "'$truth_line' is not a truth line"
expect "truth on" "$truth_line"
press "$wid" g
expect "truth off"
check "g"
ok "g: 'truth on', then after its frame '$truth_line', then 'truth off'"

# -- Frame rate: drawing goes on while the title shows it --
press "$wid" f
expect "frame rate on"
check "f"
wait_title "^$base_title - [0-9]+ fps\$" 10
[[ $title =~ ([0-9]+)\ fps$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] || fail "title '$title' shows no frames"
fps_title=$title
before=$(cpu_ticks)
sleep 1
busy=$(($(cpu_ticks) - before))
[ "$busy" -gt "$idle" ] && [ "$busy" -ge 10 ] || fail "only $busy clock ticks in a second with the frame rate on"
press "$wid" f
expect "frame rate off"
check "f again"
wait_title "^$base_title\$" 5
sleep 0.5
before=$(cpu_ticks)
sleep 1
idle=$(($(cpu_ticks) - before))
[ "$idle" -le 5 ] || fail "$idle clock ticks in a second after the frame rate went off: still drawing"
ok "f: title '$fps_title' ($busy ticks a second), then '$base_title' again and idle ($idle ticks)"

# -- Drags and the wheel --
start="0 4 8 0 1.5 0"
# shellcheck disable=SC2086
drag 1 100 100 160 130
wait_lines $(($(wc -l <"$work/want") + 1)) 20
line=$(last_line)
expect "$line"
# shellcheck disable=SC2086
near_camera "$line" "$(camera_after orbit $start 60 30)" "left drag by (60, 30): 30 degrees round to the left, 15 up"
orbited=$(camera_of "$line")

xdotool mousemove --window "$wid" 200 150 click 4
wait_lines $(($(wc -l <"$work/want") + 1)) 20
line=$(last_line)
expect "$line"
zoomed=$(awk '{ printf "%f %f %f %s %s %s", $4 + ($1 - $4) * 0.9, $5 + ($2 - $5) * 0.9, $6 + ($3 - $6) * 0.9, $4, $5, $6 }' <<<"$orbited")
near_camera "$line" "$zoomed" "wheel button 4: distance x 0.9"
xdotool click 5
wait_lines $(($(wc -l <"$work/want") + 1)) 20
line=$(last_line)
expect "$line"
near_camera "$line" "$orbited" "wheel button 5: distance / 0.9"

for how in "3|right" "1|shift + left|shift"; do
    IFS='|' read -r button what modifier <<<"$how"
    from=$(camera_of "$line")
    # shellcheck disable=SC2086
    drag "$button" 100 100 130 80 "${modifier:-}"
    wait_lines $(($(wc -l <"$work/want") + 1)) 20
    line=$(last_line)
    expect "$line"
    # shellcheck disable=SC2086
    near_camera "$line" "$(camera_after pan $from 30 -20)" "$what drag by (30, -20): eye and target together"
done
check "drags"

press "$wid" r
expect "camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"
check "r after the drags"
ok "r: the start camera again"

# A click without motion is a drag of nothing, and picks the pixel under it (y from the top in
# X, from the bottom in the story): each light's story is the line --snapshot --inspect prints
# for the same scene. The middle button does nothing.
stories=$("$bin" --size 400x300 --snapshot "$work/inspect.png" --inspect 50 249)
[ "$(printf '%s\n' "$stories" | grep -c '^{"pixel": \[50, 249\], "light": [01],')" -eq 2 ] ||
    fail "--inspect 50 249 did not print a story for each light: $stories"
xdotool mousemove --window "$wid" 50 50 click 2 click 1
expect "camera eye (0.00, 4.00, 8.00) target (0.00, 1.50, 0.00)"
while IFS= read -r story; do expect "$story"; done <<<"$stories"
check "clicks"
press "$wid" x
expect "inspector cleared"
check "x after a click"
ok "a left click prints the camera unchanged and the pixel's stories as --inspect does; x clears it; a middle click prints nothing"

# -- The ways out --
# The key's release goes to a window already gone: xdotool's complaint about it is no fault.
xdotool key --window "$wid" q 2>/dev/null
deadline=$((SECONDS + 10))
while alive; do
    [ "$SECONDS" -lt "$deadline" ] || fail "still running 10 s after q"
    sleep 0.05
done
wait "$pid"
status=$?
pid=
wait "$reader"
reader=
[ "$status" -eq 0 ] || fail "exit status $status after q"
same_output "$work/want" "q printed something"
ok "q: exit status 0, nothing printed"

for way in Escape close; do
    rm -f "$work/fifo" "$out"
    : >"$work/want"
    start_program "$bin" --method zfail --light 1 5 1
    find_window 20
    expect "lab: cube, 6 polygons, closed, method zfail, 1 light"
    check "start-up line with one light"
    if [ "$way" = Escape ]; then
        press "$wid" 2 l
        expect "light 1 absent" "selected light 0"
        check "one light"
        xdotool key --window "$wid" Escape 2>/dev/null
        deadline=$((SECONDS + 10))
        while alive; do
            [ "$SECONDS" -lt "$deadline" ] || fail "still running 10 s after Escape"
            sleep 0.05
        done
        wait "$pid"
        status=$?
        pid=
        wait "$reader"
        reader=
        [ "$status" -eq 0 ] || fail "exit status $status after Escape"
        same_output "$work/want" "Escape printed something"
        ok "one light: 'light 1 absent', l stays on light 0; Escape: exit status 0"
    else
        # Caps Lock on (x arrives as X): the letters are still the lab's keys. The lock is
        # the server's own state, so these go through XTEST to the focused window; last, since a
        # key the server still holds when its window goes would repeat into the next program.
        xdotool windowfocus "$wid" 2>/dev/null
        xdotool key Caps_Lock x m l Caps_Lock m 2> >(grep -v 'XGetInputFocus returned' >&2)
        expect "inspector cleared" "method auto" "selected light 0" "method zpplus"
        check "Caps Lock"
        ok "with Caps Lock on, m and l do what they do without it"
        close_window "$wid" 10
        same_output "$work/want" "closing printed something"
    fi
done

# -- A window larger than the screen (1280x1024 here): made to fit, its shape kept, one line --
rm -f "$work/fifo" "$out"
: >"$work/want"
start_program "$bin" --size 3000x500
find_window 20
expect "lab: cube, 6 polygons, closed, method auto, 2 lights"
check "start-up line at 3000x500"
geometry=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$geometry" = 1280x213 ] || fail "window is $geometry, want 1280x213"
want_err="umbrascope-lab: a 3000x500 window is larger than the 1280x1024 screen: made 1280x213"
[ "$(grep -v 'XGetInputFocus returned' "$err")" = "$want_err" ] || fail "standard error: '$(cat "$err")', want '$want_err'"
ok "3000x500 on a 1280x1024 screen: a 1280x213 window and '$want_err'"
close_window "$wid" 10
