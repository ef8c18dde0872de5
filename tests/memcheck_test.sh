#!/usr/bin/env bash
# The real program under valgrind's memcheck for a few seconds of drawing, keys and a resize,
# closed by WM_DELETE_WINDOW so that the exit-time code runs too.
# Usage: memcheck_test.sh UMBRASCOPE WM_CLOSE SUPPRESSIONS   (needs $DISPLAY)
#
# Mesa, X and the loader report errors and leaks of their own, so a report is judged by the
# innermost frame of its stack outside the C and C++ runtimes, the allocator and the loader:
# in the program's executable (which holds src/ and nothing else) it is the program's fault,
# elsewhere (a driver or X library, or a library unloaded before the leak check, which shows
# as an address alone) it is not. An uninitialised value is also the program's when its origin
# lies in the program, e.g. an array it handed to GL half filled: GL reads it, far from here.
set -u
bin=$(realpath "$1")
wm_close=$(realpath "$2")
suppressions=$3
# shellcheck source=e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

xml=$work/memcheck.xml
startup_output >"$work/startup"
cp "$work/startup" "$work/want"

# softpipe starts in seconds under valgrind, llvmpipe in minutes.
start_program env GALLIUM_DRIVER=softpipe valgrind --tool=memcheck --xml=yes --xml-file="$xml" \
    --leak-check=full --show-leak-kinds=definite --track-origins=yes --keep-debuginfo=yes \
    --num-callers=50 --suppressions="$suppressions" "$bin"

find_window 120
wait_lines "$startup_lines" 120
same_output "$work/startup" "start-up output differs under valgrind"
ok "start-up output under valgrind"

# A frame takes about a second here. Title updates show frames drawn and counted: one at
# the first size, two after the resize (the first of them may count a frame of before).
spy_titles
title_updates_reach()
{
    local deadline=$((SECONDS + 60))
    while [ "$(title_updates)" -lt "$1" ]; do
        alive || fail "program ended while drawing"
        [ "$SECONDS" -lt "$deadline" ] || fail "no title update within 60 s under valgrind"
        sleep 0.2
    done
}
title_updates_reach 1
for case_ in "1: light0 is 0, light1 is 1" "q: light0 is 0, light1 is 1"; do
    echo "${case_#*:}" >>"$work/want"
    press "$wid" "${case_%%:*}"
    wait_lines "$(wc -l <"$work/want")" 60
    same_output "$work/want" "after key '${case_%%:*}' under valgrind"
done
xdotool windowsize "$wid" 200 150 2> >(grep -v 'XGetInputFocus returned' >&2)
title_updates_reach $(($(title_updates) + 2))
ok "frames drawn, two keys, a resize"

close_window "$wid" 120
grep -q '<state>FINISHED</state>' "$xml" || fail "valgrind wrote no complete report"

# One line per reported error: whose it is, its kind, where, and valgrind's words.
awk -v bin="$bin" '
    function runtime(obj) {
        return obj ~ /\/(vgpreload_[^\/]*|ld-linux[^\/]*|libc\.so[^\/]*|libm\.so[^\/]*|libstdc\+\+\.so[^\/]*|libgcc_s\.so[^\/]*)$/
    }
    function tag(line) { sub(/^[^>]*>/, "", line); sub(/<.*$/, "", line); return line }
    /<error>/ { kind = ""; what = ""; stacks = 0; delete whose; delete where }
    /<kind>/ { kind = tag($0) }
    /<text>|<what>/ && what == "" { what = tag($0) }
    /<stack>/ { stacks++ }
    /<frame>/ { obj = ""; fn = ""; file = ""; line = "" }
    /<obj>/ { obj = tag($0) }
    /<fn>/ { fn = tag($0) }
    /<file>/ { file = tag($0) }
    /<line>/ { line = tag($0) }
    /<\/frame>/ && !(stacks in whose) && !runtime(obj) {
        whose[stacks] = obj == bin ? "own" : "other"
        where[stacks] = fn != "" ? fn : (obj != "" ? obj : "an unloaded library")
        if (file != "") where[stacks] = where[stacks] " at " file ":" line
    }
    /<\/error>/ {
        owner = "other"
        place = 1 in where ? where[1] : "the runtime alone"
        if (whose[1] == "own") {
            owner = "own"
        } else if (kind ~ /^Uninit/ && whose[2] == "own") {
            # The second stack of an uninitialised-value error is where the value was made.
            owner = "own"
            place = place ", made in " where[2]
        }
        printf "%s %s in %s: %s\n", owner, kind, place, what
    }
' "$xml" >"$work/errors"

own=$(grep -c '^own ' "$work/errors")
others=$(grep -c '^other ' "$work/errors")
echo "     memcheck: $own error(s) of the program's own, $others of the driver, X or loader"
sed -n 's/^other /     (not ours) /p' "$work/errors" | head -n 10
if [ "$own" -gt 0 ]; then
    sed -n 's/^own /     /p' "$work/errors"
    fail "memcheck found $own error(s) in the program's own code"
fi
ok "no invalid access, uninitialised use or definite leak in the program's own code"

# The Edge records become definitely lost only once sceneEdges' destructor has released the
# list, that is only when the process ended through exit(): the suppression must have matched.
edge_leaks=$(awk '/<pair>/ { count = "" } /<count>/ { sub(/.*<count>/, ""); sub(/<.*/, ""); count = $0 }
    /<name>edge-records-live-for-the-whole-run</ { print count }' "$xml")
[ "${edge_leaks:-0}" -ge 1 ] || fail "the Edge records were not reported lost: did the exit-time clean-up run?"
ok "the immortal Edge records, and only they, suppressed ($edge_leaks loss record)"
