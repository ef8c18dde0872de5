// GPU time of the lab's counting and lit passes, through GL_TIME_ELAPSED queries whose results
// are read from earlier frames, so that no frame waits for its own.
#pragma once

struct PassTimes
{
    double countingMs = -1.0; // all lights' counting passes of one frame; negative: not known
    double litMs = -1.0;      // all lights' lit passes of that frame
};

// Makes the queries, once per context. False, and every later call a no-op, when the GL has no
// timer queries (neither OpenGL 3.3 nor GL_ARB_timer_query).
bool openPassTimers();

// Before renderLabFrame: collects the results of earlier frames that have come back, then
// points labPassHook at the timers, which begin and end one query around each pass.
void beginTimedFrame();

// After renderLabFrame: labPassHook back to null. No query is left active.
void endTimedFrame();

// The times of the latest frame whose results have all come back; negative before any.
PassTimes lastPassTimes();
