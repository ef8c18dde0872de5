// A ring of three frames of GL_TIME_ELAPSED queries around the lab's counting and lit passes.
#include "lab/gl/gpu_timer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace
{
bool hasTimerQueries()
{
    if (glVersionAtLeast(3, 3))
    {
        return true;
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_timer_query");
}
} // namespace

static_assert(sizeof(GLuint) == sizeof(unsigned), "query names are GLuint");

// Sums the slot's results into shown_ when every one has come back and the slot is newer.
void PassTimer::collect(Slot& slot)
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
    if (slot.frame > shownFrame_)
    {
        shownFrame_ = slot.frame;
        shown_ = times;
    }
}

void PassTimer::timePass(LabPass pass, bool begin)
{
    Slot& slot = ring_[current_];
    if (begin && slot.used < queriesPerFrame)
    {
        slot.passes[slot.used] = pass;
        glBeginQuery(GL_TIME_ELAPSED, slot.queries[slot.used]);
        active_ = true;
    }
    else if (!begin && active_)
    {
        glEndQuery(GL_TIME_ELAPSED);
        active_ = false;
        slot.used++;
    }
}

bool PassTimer::open()
{
    available_ = hasTimerQueries();
    if (available_)
    {
        for (Slot& slot : ring_)
        {
            glGenQueries(queriesPerFrame, slot.queries);
        }
    }
    return available_;
}

void PassTimer::beginFrame()
{
    if (!available_)
    {
        return;
    }
    for (Slot& slot : ring_)
    {
        collect(slot);
    }
    current_ = int(frames_ % ringSize);
    // Results not back after three frames are dropped: the queries are begun anew.
    Slot& slot = ring_[current_];
    slot.used = 0;
    slot.pending = true;
    slot.frame = frames_++;
}

PassHook PassTimer::hook()
{
    if (!available_)
    {
        return nullptr;
    }
    return [this](LabPass pass, bool begin) { timePass(pass, begin); };
}
