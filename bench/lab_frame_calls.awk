# Reads `apitrace dump` of one traced run of the lab drawing continuously in one setting and
# prints the call sets that replay its steady frames:
#   warm=  start-up calls and the first steady frame
#   full=  start-up calls and the steady frames, cut to the first `most` (if given)
#   frames=  the number of frames in full
# Start-up ends where the first frame's full clear begins. The first `skip` frames are left
# out: the first holds the start-up calls, and those drawn before the frame rate went on may
# follow the window's own events rather than each other. The steady frames are all alike, so
# warm times the start-up and the first frame's shader compiles, which full minus warm leaves
# out.
# Usage: awk -v skip=2 [-v most=100] -f lab_frame_calls.awk dump.txt

function fail(message)
{
    print "lab_frame_calls: " message > "/dev/stderr"
    failed = 1
    exit 1
}

BEGIN {
    setupEnd = -1
    frameStart = 0
    frames = 0
}

$1 !~ /^[0-9]+$/ { next }

{
    call = $1 + 0
    text = substr($0, length($1) + 2)
}

setupEnd < 0 && text ~ /^glClear\(/ && text ~ /GL_COLOR_BUFFER_BIT/ { setupEnd = call - 1 }

# A swap the tracer saw complete ends a frame; a run killed mid-swap leaves an incomplete one.
text ~ /^glXSwapBuffers\(/ && text !~ /incomplete/ {
    frames++
    start[frames] = frameStart
    end[frames] = call
    frameStart = call + 1
}

END {
    if (failed)
    {
        exit 1
    }
    if (setupEnd < 0)
    {
        fail("no frame in the trace")
    }
    first = skip + 1
    last = frames
    if (last - first + 1 < 2)
    {
        fail("fewer than 2 steady frames (" frames " frames, the first " skip " left out)")
    }
    if (most > 0 && last - first + 1 > most)
    {
        last = first + most - 1
    }
    prefix = "0-" setupEnd
    print "warm=" prefix "," start[first] "-" end[first]
    print "full=" prefix "," start[first] "-" end[last]
    print "frames=" last - first + 1
}
