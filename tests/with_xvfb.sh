#!/usr/bin/env bash
# Runs a command against a private Xvfb server of its own, so tests that draw can run side by
# side. Xvfb picks a free display number itself (-displayfd): no race between servers.
# XVFB_SCREEN sets the screen size (default 1280x1024x24). -noreset: without it the server
# resets whenever its last client leaves, and a client connecting meanwhile is refused.
set -u
screen=${XVFB_SCREEN:-1280x1024x24}
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numfile" 2>/dev/null &
server=$!
# The number is written once the server accepts clients.
for _ in $(seq 200); do
    [ -s "$numfile" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$numfile" ]; then
    echo "with_xvfb: Xvfb did not start" >&2
    kill "$server" 2>/dev/null
    rm -f "$numfile"
    exit 1
fi
display=:$(head -n 1 "$numfile")
rm -f "$numfile"

# vblank_mode=0: buffer swaps never wait for a retrace.
DISPLAY=$display vblank_mode=0 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
