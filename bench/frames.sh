#!/usr/bin/env bash
# The program's frame rate and the pure GL cost of the same frames, run by scripts/bench.sh
# inside an Xvfb server of its own (DISPLAY set, vblank_mode=0). For each window size and each
# light setting it measures the untraced program from its title, then stops it and replays a
# trace of the same setting with glretrace --benchmark, in turns, so the two figures are taken
# side by side. Writes one CSV row per round to OUT (bench/report.py reads it):
#   size,setting,round,title_frames,title_from,title_to,replay_frames,replay_seconds,warm_seconds
# SETTING is both, light0 (light 0 alone), none or light1 (light 1 alone); the title counted
# title_frames in the period between its updates stamped title_from and title_to (seconds since
# the epoch); the replay drew replay_frames steady frames in replay_seconds minus warm_seconds.
# Usage: bench/frames.sh PROGRAM WORKDIR OUT
set -euo pipefail
program=$1
work=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)

sizes="600 1200 2400"
# Rounds per setting, each: one title period of the program (a little over a second, after
# one thrown away), then one replay.
rounds=7
# Seconds the traced run spends in each light setting, and the most frames a replay draws.
traced=0.6
most=300

# The settings in the order the keys reach them from both lights on: '2', '1', '2' (and '1'
# back to both); the lights each has on, as trace_frames.py numbers them.
settings="both light0 none light1"
lights_of() { case $1 in both) echo 3 ;; light0) echo 1 ;; none) echo 0 ;; light1) echo 2 ;; esac; }
# The key that leads from the setting before to this one.
key_to() { case $1 in light0 | light1) echo 2 ;; none) echo 1 ;; esac; }

# xdotool's complaints about the focus under a bare X server are noise.
key() { xdotool key --window "$1" "$2" 2>/dev/null; }

find_window() {
    timeout 30 xdotool search --sync --name '^Umbrascope' | head -n 1
}

resize() {
    xdotool windowsize "$1" "$2" "$2" 2>/dev/null
    # The reshape reaches the program with its next events.
    sleep 0.3
}

columns=size,setting,round,title_frames,title_from,title_to
echo "$columns,replay_frames,replay_seconds,warm_seconds" >"$out"

# -- Traces: one traced run per size, in every setting in turn --
for size in $sizes; do
    apitrace trace --api gl -o "$work/run-$size.trace" "$program" \
        >/dev/null 2>"$work/trace-$size.log" &
    tracer=$!
    window=$(find_window)
    traced_program=$(pgrep -P "$tracer")
    [ "$size" = 600 ] || resize "$window" "$size"
    for setting in $settings; do
        [ "$setting" = both ] || key "$window" "$(key_to "$setting")"
        sleep "$traced"
    done
    # The tracer flushes its file on SIGTERM; the frame cut short is left out below.
    kill -TERM "$traced_program"
    wait "$tracer" 2>/dev/null || true

    apitrace dump --color=never "$work/run-$size.trace" >"$work/run-$size.dump"
    for setting in $settings; do
        sets=$(python3 "$here/trace_frames.py" umbrascope --size "$size" \
            --lights "$(lights_of "$setting")" --most "$most" "$work/run-$size.dump")
        for part in warm full; do
            callset=$(sed -n "s/^$part=//p" <<<"$sets")
            apitrace trim --calls="$callset" -o "$work/$size-$setting-$part.trace" \
                "$work/run-$size.trace" >>"$work/trim.log" 2>&1
        done
        sed -n 's/^frames=//p' <<<"$sets" >"$work/$size-$setting.frames"
    done
    rm -f "$work/run-$size.dump"
done

# glretrace's own report: "Rendered N frames in T secs, average of F fps".
replay() {
    glretrace --benchmark "$1" 2>/dev/null |
        sed -n 's/^Rendered \([0-9]*\) frames in \([0-9.e+-]*\) secs.*/\1 \2/p'
}

# -- The program, untraced, with its title watched; stopped while each replay runs --
"$program" >/dev/null 2>&1 &
running=$!
window=$(find_window)
titles=$work/titles.log
# Every title update, stamped as it arrives; $! is xprop itself, so it can be stopped.
xprop -spy -id "$window" WM_NAME > >(while IFS= read -r line; do
    echo "$EPOCHREALTIME $line"
done >"$titles") &
spy=$!
trap 'kill "$spy" "$running" 2>/dev/null; kill -CONT "$running" 2>/dev/null || true' EXIT

# Waits for two more title updates and prints the frames the second counted and the stamps of
# both: the first holds time from before the last key press or stop, and is only the start.
measure() {
    sleep 0.1
    local seen from to title
    seen=$(wc -l <"$titles")
    for _ in $(seq 300); do
        [ "$(wc -l <"$titles")" -ge $((seen + 2)) ] && break
        sleep 0.1
    done
    # "STAMP WM_NAME(STRING) = "Umbrascope  v0.9 - fps : N"", N the frames of the period.
    { read -r from _ && read -r to title; } < <(sed -n "$((seen + 1)),$((seen + 2))p" "$titles")
    [ -n "${to:-}" ] || return 1
    title=${title%\"}
    echo "${title##* } $from $to"
}

for size in $sizes; do
    [ "$size" = 600 ] || resize "$window" "$size"
    for setting in $settings; do
        [ "$setting" = both ] || key "$window" "$(key_to "$setting")"
        # Program and replay take turns, so a change of load on the machine touches both
        # figures of a round alike; each round gives one ratio.
        for round in $(seq "$rounds"); do
            read -r frames from to < <(measure)

            kill -STOP "$running"
            read -r _ warm_time < <(replay "$work/$size-$setting-warm.trace")
            read -r full_frames full_time < <(replay "$work/$size-$setting-full.trace")
            kill -CONT "$running"
            if [ "$full_frames" != "$(cat "$work/$size-$setting.frames")" ]; then
                echo "frames.sh: the replay of $size-$setting drew $full_frames frames, not" \
                    "the $(cat "$work/$size-$setting.frames") it was cut to" >&2
                exit 1
            fi
            # From the second frame on: the first one's shader compiles are not a steady frame.
            row="$size,$setting,$round,$frames,$from,$to,$((full_frames - 1)),$full_time"
            echo "$row,$warm_time" | tee -a "$out" | sed "s/^/  /" >&2
        done
    done
    # Both lights on again for the next size.
    key "$window" 1
done
