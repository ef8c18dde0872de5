#!/usr/bin/env bash
# Every command in README.md's sh blocks, run as written, in order, from the root of a copy of
# the clone's files in an empty folder, with an empty home folder. A window that opens is closed
# (q for the lab, the window manager's close for umbrascope) and the command must then end with
# status 0; any other command must end by itself with status 0, or with N where its comment says
# "exit status N". --check and --snapshot commands run with no display. "not run by the README
# test" in a command's comment leaves it out, listed with its reason. ./scripts/test.sh is the
# run this test is part of: the build it leaves, build/, is linked to BUILD_DIR instead.
# Usage: readme_test.sh SOURCE_DIR BUILD_DIR WM_CLOSE [FILE]   (on a display: see with_xvfb.sh)
#   FILE, relative to SOURCE_DIR, replaces README.md (the harness's own test); README.md's first
#   command must be the setup, ./scripts/run.sh.
# Exit status: 0 every command did as the README says; 1 one did not; 77 SOURCE_DIR is not the
# root of a git work tree (an unpacked archive), so what a clone holds is unknown.
set -u
src=$(realpath "$1")
build=$(realpath "$2")
wm_close=$(realpath "$3")
file=${4:-README.md}
[ -n "${DISPLAY:-}" ] || { echo "readme_test.sh: no DISPLAY (run it under with_xvfb.sh)"; exit 1; }
# The builds the commands make share the machine with the rest of the suite.
export UMBRA_JOBS=${UMBRA_JOBS:-4}

work=$(mktemp -d)
pid=
cleanup()
{
    [ -z "$pid" ] || kill -KILL -- "-$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail()
{
    echo "FAIL: $*"
    exit 1
}

# What a clone would hold: the tracked files and those not yet added, as they are now.
clone=$work/clone
home=$work/home
mkdir -p "$clone" "$home"
# Not a clone's root: an unpacked archive of the repository, perhaps inside another work tree.
[ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ] ||
    { echo "SKIP: $src is not the root of a git work tree, so what a clone holds is unknown"; exit 77; }
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -C "$clone" -xf - || fail "cannot copy $src"

# The commands: the lines of each ```sh block, a line ending in \ joined to the next, blank lines
# and comment lines dropped.
mapfile -d '' commands < <(awk '
    /^```sh$/ { inside = 1; next }
    /^```/ { inside = 0; next }
    !inside { next }
    { line = (cont == "" ? $0 : cont " " $0) }
    /\\$/ { sub(/\\$/, "", line); cont = line; next }
    { cont = "" }
    line ~ /^[[:space:]]*(#|$)/ { next }
    { printf "%s%c", line, 0 }
' "$clone/$file")
[ "${#commands[@]}" -gt 0 ] || fail "no commands in $file's sh blocks"
[ "$file" != README.md ] || [ "${commands[0]%%[[:space:]]*}" = ./scripts/run.sh ] ||
    fail "the README's first command is '${commands[0]}', not the setup ./scripts/run.sh"

# close_window WID: q for the lab, the window manager's close for umbrascope, which has no key
# for it. The key's release may reach a window already gone: xdotool's complaint is no fault.
close_window()
{
    if [[ $(xdotool getwindowname "$1" 2>/dev/null) == "Umbrascope lab"* ]]; then
        xdotool key --window "$1" q 2>/dev/null
    else
        "$wm_close" "$1"
    fi
}

# run_command N COMMAND: runs it in the copy and checks how it ends.
run_command()
{
    local n=$1 cmd=$2 want=0 limit=180 display=$DISPLAY log=$work/log.$1 wid='' closed=0 status
    [[ $cmd =~ exit\ status\ ([0-9]+) ]] && want=${BASH_REMATCH[1]}
    [[ $cmd =~ (^|[[:space:]])--(check|snapshot)([[:space:]]|$) ]] && display=
    # The first command builds from nothing.
    [ "$n" -gt 1 ] || limit=600
    echo "[$n] $cmd"
    # A session of its own, so a command that hangs is ended with all it started.
    (
        cd "$clone" || exit
        export HOME=$home
        [ -n "$display" ] || unset DISPLAY
        exec setsid bash -c "$cmd"
    ) </dev/null >"$log" 2>&1 &
    pid=$!
    local deadline=$((SECONDS + limit)) closing=0
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || { tail -n 20 "$log"; fail "[$n] still running after $limit s: $cmd"; }
        if [ -n "$display" ] && [ "$closed" -eq 0 ]; then
            wid=$(xdotool search --name '^Umbrascope' 2>/dev/null | head -n 1)
            if [ -n "$wid" ]; then
                # A moment for its first frame, then the close, again if it is missed.
                sleep 1
                close_window "$wid"
                closed=1
                closing=$SECONDS
            fi
        elif [ "$closed" -eq 1 ] && [ $((SECONDS - closing)) -ge 10 ]; then
            close_window "$wid"
            closed=2
        fi
        sleep 0.2
    done
    status=0
    wait "$pid" || status=$?
    pid=
    if [ "$status" -ne "$want" ]; then
        tail -n 20 "$log"
        fail "[$n] ended with status $status, not $want: $cmd"
    fi
    echo "    status $status$([ "$closed" -eq 0 ] || echo ", window closed")"
}

n=0
for cmd in "${commands[@]}"; do
    n=$((n + 1))
    if [[ $cmd == *"not run by the README test"* ]]; then
        echo "[$n] not run, as the README says: $cmd"
    elif [[ $cmd =~ ^\./scripts/test\.sh([[:space:]]|$) ]]; then
        echo "[$n] $cmd: the run this test is part of; build/ is $build"
        ln -sfn "$build" "$clone/build"
    else
        run_command "$n" "$cmd"
    fi
done
echo "$file: $n commands, every one as written"
