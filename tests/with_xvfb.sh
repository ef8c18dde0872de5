#!/usr/bin/env bash
# Runs a command against a private Xvfb server of its own, so tests that draw can run side by
# side. Xvfb picks a free display number itself (-displayfd): no fixed number to collide on.
# XVFB_SCREEN sets the screen size (default 1280x1024x24). -noreset: without it the server
# resets whenever its last client leaves, and a client connecting meanwhile is refused.
set -u
screen=${XVFB_SCREEN:-1280x1024x24}
numfile=$(mktemp)
logfile=$(mktemp)
server=

# start_server: true once a server answers on the number it wrote. A server started at the
# same moment as another can lose the number it chose to it and end; a new one then picks
# another number. Only a server that never answers is waited on for long: a minute, which a
# loaded machine does not reach (it starts in well under a second).
start_server()
{
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numfile" 2>>"$logfile" &
    server=$!
    local deadline=$((SECONDS + 60))
    # The number is written once the server accepts clients.
    until [ -s "$numfile" ]; do
        kill -0 "$server" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

started=
for _ in 1 2 3; do
    if start_server; then
        started=1
        break
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
done
if [ -z "$started" ]; then
    echo "with_xvfb: Xvfb did not start; its messages:" >&2
    cat "$logfile" >&2
    rm -f "$numfile" "$logfile"
    exit 1
fi
display=:$(head -n 1 "$numfile")
rm -f "$numfile" "$logfile"

# vblank_mode=0: buffer swaps never wait for a retrace.
DISPLAY=$display vblank_mode=0 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
