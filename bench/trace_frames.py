#!/usr/bin/env python3
"""Reads `apitrace dump` of one traced run and prints the call sets that replay its frames.

  umbrascope --size N --lights L [--most M] DUMP
      the frames umbrascope drew at N x N with lights L on (1: light 0 alone, 2: light 1 alone,
      3: both, 0: none): start-up calls, the reshape in force, then the first such frame (warm)
      or the longest unbroken run of them, cut to its first M frames (full).
  lab --skip S [--most M] DUMP
      a lab drawing continuously in one setting: every call up to the end of its first steady
      frame (warm) or of its last, cut to M steady frames (full). The first S frames are not
      steady (the first fills the GL buffers the later ones draw from) and stay in both, whole.

Prints warm=CALLS, full=CALLS (apitrace trim's --calls), frames=STEADY_FRAMES_IN_FULL and
warmframes=FRAMES_IN_WARM. Full minus warm times steady frames alone.
"""
import argparse
import re
import sys

CALL = re.compile(r"^(\d+) (.*)$")
# A swap the tracer saw complete ends a frame; a run killed mid-swap leaves an incomplete one.
SWAP = re.compile(r"^glXSwapBuffers\(")


def calls(lines):
    """(number, text) of each call line of the dump."""
    for line in lines:
        match = CALL.match(line.rstrip("\n"))
        if match:
            yield int(match.group(1)), match.group(2)


def is_swap(text):
    return SWAP.match(text) is not None and "incomplete" not in text


def umbrascope_frames(lines):
    """Start-up's last call, and per frame: first and last call, lights lit, viewport size and
    the reshape in force when it began (its first and last call, or None)."""
    setup_end = None
    frames = []
    frame_start = 0
    lit = 0
    size = None
    projection = None
    reshape = None
    in_force = None
    for call, text in calls(lines):
        # Start-up ends where the first frame's full clear begins.
        if setup_end is None and text.startswith("glClear(") and "GL_COLOR_BUFFER_BIT" in text:
            setup_end = call - 1
        # Each enabled light is switched on for its own lit pass, and only there.
        if text.startswith("glEnable(cap = GL_LIGHT0)"):
            lit |= 1
        if text.startswith("glEnable(cap = GL_LIGHT1)"):
            lit |= 2
        # The program's viewport; the tracer's own ("// fake") only sizes the replay's window.
        if text.startswith("glViewport(") and "// fake" not in text:
            width = re.search(r"width = (\d+)", text)
            height = re.search(r"height = (\d+)", text)
            size = (int(width.group(1)), int(height.group(1)))
        # reshape: from the projection matrix's selection back to the modelview's.
        if text.startswith("glMatrixMode(mode = GL_PROJECTION)"):
            projection = call
        if text.startswith("glMatrixMode(mode = GL_MODELVIEW)") and projection is not None:
            reshape = (projection, call)
            projection = None
        if is_swap(text):
            frames.append({"start": frame_start, "end": call, "lit": lit, "size": size,
                           "shaped": in_force})
            frame_start = call + 1
            lit = 0
            in_force = reshape
    return setup_end, frames


def umbrascope_sets(lines, size, lights, most):
    setup_end, frames = umbrascope_frames(lines)
    if setup_end is None:
        raise SystemExit("trace_frames: no frame in the trace")
    # Frame 0 holds the start-up calls, so runs start from frame 1.
    best, best_first, run = 0, 0, 0
    for index in range(1, len(frames)):
        frame = frames[index]
        if frame["lit"] == lights and frame["size"] == (size, size):
            run += 1
            if run > best:
                best, best_first = run, index - run + 1
        else:
            run = 0
    if best < 2:
        raise SystemExit(f"trace_frames: fewer than 2 frames at {size}x{size} with lights"
                         f" {lights} (1: light 0, 2: light 1)")
    if most:
        best = min(best, most)
    first, last = frames[best_first], frames[best_first + best - 1]
    prefix = f"0-{setup_end}"
    if first["shaped"] and first["shaped"][0] > setup_end:
        prefix += f",{first['shaped'][0]}-{first['shaped'][1]}"
    return {"warm": f"{prefix},{first['start']}-{first['end']}",
            "full": f"{prefix},{first['start']}-{last['end']}", "frames": best,
            "warmframes": 1}


def lab_sets(lines, skip, most):
    ends = [call for call, text in calls(lines) if is_swap(text)]
    steady = len(ends) - skip
    if steady < 2:
        raise SystemExit(f"trace_frames: fewer than 2 steady frames ({len(ends)} frames, the"
                         f" first {skip} left out)")
    if most:
        steady = min(steady, most)
    return {"warm": f"0-{ends[skip]}", "full": f"0-{ends[skip + steady - 1]}", "frames": steady,
            "warmframes": skip + 1}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    kinds = parser.add_subparsers(dest="kind", required=True)
    program = kinds.add_parser("umbrascope")
    program.add_argument("--size", type=int, required=True)
    program.add_argument("--lights", type=int, required=True, choices=range(4))
    lab = kinds.add_parser("lab")
    lab.add_argument("--skip", type=int, required=True)
    for kind in (program, lab):
        kind.add_argument("--most", type=int, default=0)
        kind.add_argument("dump")
    args = parser.parse_args(argv)
    with open(args.dump, encoding="utf-8", errors="replace") as lines:
        if args.kind == "umbrascope":
            sets = umbrascope_sets(lines, args.size, args.lights, args.most)
        else:
            sets = lab_sets(lines, args.skip, args.most)
    for key, value in sets.items():
        print(f"{key}={value}")


if __name__ == "__main__":
    main(sys.argv[1:])
