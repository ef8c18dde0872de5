// A ring of three frames of GL_TIME_ELAPSED queries around the lab's counting and lit passes.
#include "lab/gpu_timer.h"

#include "lab/render.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Two passes per light.
constexpr int queriesPerFrame = 2 * maxLights;
// Three frames in flight: a result is read two frames after its own at the latest.
constexpr int ringSize = 3;

struct Slot
{
    GLuint queries[queriesPerFrame] = {};
    LabPass passes[queriesPerFrame] = {};
    int used = 0;
    bool pending = false; // written, not read back yet
    long long frame = 0;
};

bool available = false;
Slot ring[ringSize];
int current = 0;
long long frames = 0;
long long shownFrame = -1;
PassTimes shown;
bool active = false;

bool hasTimerQueries()
{
    if (glVersionAtLeast(3, 3))
    {
        return true;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_timer_query");
}

// Sums the slot's results into shown when every one has come back and the slot is newer.
void collect(Slot& slot)
{
    if (!slot.pending)
    {
        return;
    }
    for (int q = 0; q < slot.used; q++)
    {
        GLint done = 0;
        glGetQueryObjectiv(slot.queries[q], GL_QUERY_RESULT_AVAILABLE, &done);
        if (!done)
        {
            return;
        }
    }
    PassTimes times{0.0, 0.0};
    for (int q = 0; q < slot.used; q++)
    {
        GLuint64 ns = 0;
        glGetQueryObjectui64v(slot.queries[q], GL_QUERY_RESULT, &ns);
        (slot.passes[q] == LabPass::counting ? times.countingMs : times.litMs) += double(ns) / 1e6;
    }
    slot.pending = false;
    if (slot.frame > shownFrame)
    {
        shownFrame = slot.frame;
        shown = times;
    }
}

void timePass(LabPass pass, bool begin)
{
    Slot& slot = ring[current];
    if (begin && slot.used < queriesPerFrame)
    {
        slot.passes[slot.used] = pass;
        glBeginQuery(GL_TIME_ELAPSED, slot.queries[slot.used]);
        active = true;
    }
    else if (!begin && active)
    {
        glEndQuery(GL_TIME_ELAPSED);
        active = false;
        slot.used++;
    }
}
} // namespace

bool openPassTimers()
{
    available = hasTimerQueries();
    if (available)
    {
        for (Slot& slot : ring)
        {
            glGenQueries(queriesPerFrame, slot.queries);
        }
    }
    return available;
}

void beginTimedFrame()
{
    if (!available)
    {
        return;
    }
    for (Slot& slot : ring)
    {
        collect(slot);
    }
    current = int(frames % ringSize);
    // Results not back after three frames are dropped: the queries are begun anew.
    Slot& slot = ring[current];
    slot.used = 0;
    slot.pending = true;
    slot.frame = frames++;
    labPassHook = timePass;
}

void endTimedFrame() { labPassHook = nullptr; }

PassTimes lastPassTimes() { return shown; }
