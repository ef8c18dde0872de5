# Reads `apitrace dump` of one traced run of the program and prints the call sets that replay
# only its frames drawn at one window size with given lights on (lights: 1 for light 0 alone,
# 2 for light 1 alone, 3 for both, 0 for none):
#   warm=  start-up calls, the reshape in force, the first such frame
#   full=  start-up calls, the reshape in force, the longest unbroken run of such frames, cut
#          to its first `most` frames (if given) to bound the replay's time
#   frames=  the number of frames in full
# The run's frames are all alike, so warm times the start-up and the first frame's shader
# compiles, which full minus warm leaves out.
# Usage: awk -v size=1200 -v lights=3 [-v most=500] -f frame_calls.awk dump.txt

function fail(message)
{
    print "frame_calls: " message > "/dev/stderr"
    failed = 1
    exit 1
}

BEGIN {
    setupEnd = -1
    frameStart = 0
    frames = 0
    lit0 = 0
    lit1 = 0
    width = -1
    height = -1
    projection = -1
    reshapeStart = -1
    reshapeEnd = -1
    previousReshapeStart = -1
    previousReshapeEnd = -1
}

$1 !~ /^[0-9]+$/ { next }

{
    call = $1 + 0
    text = substr($0, length($1) + 2)
}

# Start-up ends where the first frame's full clear begins.
setupEnd < 0 && text ~ /^glClear\(/ && text ~ /GL_COLOR_BUFFER_BIT/ { setupEnd = call - 1 }

# Each enabled light is switched on for its own lit pass, and only there.
text ~ /^glEnable\(cap = GL_LIGHT0\)/ { lit0 = 1 }
text ~ /^glEnable\(cap = GL_LIGHT1\)/ { lit1 = 1 }

# The program's viewport; the tracer's own ("// fake") only sizes the replay's window.
text ~ /^glViewport\(/ && text !~ /\/\/ fake/ {
    w = text; sub(/.*width = /, "", w); sub(/[^0-9].*/, "", w)
    h = text; sub(/.*height = /, "", h); sub(/[^0-9].*/, "", h)
    width = w + 0
    height = h + 0
}

# reshape: from the projection matrix's selection back to the modelview's.
text ~ /^glMatrixMode\(mode = GL_PROJECTION\)/ { projection = call }
text ~ /^glMatrixMode\(mode = GL_MODELVIEW\)/ && projection >= 0 {
    reshapeStart = projection
    reshapeEnd = call
    projection = -1
}

# A swap the tracer saw complete ends a frame; a run killed mid-swap leaves an incomplete one.
text ~ /^glXSwapBuffers\(/ && text !~ /incomplete/ {
    frames++
    start[frames] = frameStart
    end[frames] = call
    lit[frames] = lit0 + 2 * lit1
    fitting[frames] = (width == size && height == size)
    # The reshape in force when the frame began.
    shapedFrom[frames] = previousReshapeStart
    shapedTo[frames] = previousReshapeEnd
    frameStart = call + 1
    lit0 = 0
    lit1 = 0
    previousReshapeStart = reshapeStart
    previousReshapeEnd = reshapeEnd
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
    best = 0
    bestFirst = 0
    run = 0
    # Frame 1 holds the start-up calls, so runs start from frame 2.
    for (f = 2; f <= frames; f++)
    {
        if (lit[f] == lights && fitting[f])
        {
            run++
            if (run > best)
            {
                best = run
                bestFirst = f - run + 1
            }
        }
        else
        {
            run = 0
        }
    }
    if (best < 2)
    {
        fail("fewer than 2 frames at " size "x" size " with lights " lights " (1: light 0, 2: light 1)")
    }
    if (most > 0 && best > most)
    {
        best = most
    }
    first = bestFirst
    last = bestFirst + best - 1
    prefix = "0-" setupEnd
    if (shapedFrom[first] > setupEnd)
    {
        prefix = prefix "," shapedFrom[first] "-" shapedTo[first]
    }
    print "warm=" prefix "," start[first] "-" end[first]
    print "full=" prefix "," start[first] "-" end[last]
    print "frames=" best
}
