# Reads `apitrace dump` of one traced run of the lab drawing continuously in one setting and
# prints the call sets that replay its steady frames:
#   warm=  every call up to the end of the first steady frame
#   full=  every call up to the end of the last steady frame, cut to `most` of them (if given)
#   frames=  the number of steady frames in full
#   warmframes=  the number of frames in warm: the first `skip` and one steady frame
# The first `skip` frames are not steady: the first holds the start-up calls and fills the GL
# buffers every later frame draws from, and those drawn before the frame rate went on may
# follow the window's own events rather than each other. They stay in both sets, whole, so the
# replay has every buffer's contents; full minus warm then times steady frames alone.
# Usage: awk -v skip=2 [-v most=100] -f lab_frame_calls.awk dump.txt

function fail(message)
{
    print "lab_frame_calls: " message > "/dev/stderr"
    failed = 1
    exit 1
}

$1 !~ /^[0-9]+$/ { next }

# A swap the tracer saw complete ends a frame; a run killed mid-swap leaves an incomplete one.
substr($0, length($1) + 2) ~ /^glXSwapBuffers\(/ && $0 !~ /incomplete/ { end[++frames] = $1 + 0 }

END {
    if (failed)
    {
        exit 1
    }
    first = skip + 1
    last = frames
    if (last - first + 1 < 2)
    {
        fail("fewer than 2 steady frames (" frames + 0 " frames, the first " skip " left out)")
    }
    if (most > 0 && last - first + 1 > most)
    {
        last = first + most - 1
    }
    print "warm=0-" end[first]
    print "full=0-" end[last]
    print "frames=" last - first + 1
    print "warmframes=" first
}
