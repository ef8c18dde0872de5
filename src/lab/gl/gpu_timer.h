// GPU time of the lab's counting and lit passes, through GL_TIME_ELAPSED queries whose results
// are read from earlier frames, so that no frame waits for its own.
#pragma once

#include "lab/gl/render.h"

struct PassTimes
{
    double countingMs = -1.0; // all lights' counting passes of one frame; negative: not known
    double litMs = -1.0;      // all lights' lit passes of that frame
};

// A ring of three frames of queries, made in the context current when it is opened.
class PassTimer
{
  public:
    // Makes the queries, once per context. False, and every later call a no-op, when the GL
    // has no timer queries (neither OpenGL 3.3 nor GL_ARB_timer_query).
    bool open();

    // Before renderLabFrame: collects the results of earlier frames that have come back and
    // starts this frame's queries.
    void beginFrame();

    // The hook for renderLabFrame: begins one query before each pass and ends it after.
    PassHook hook();

    // The times of the latest frame whose results have all come back; negative before any.
    PassTimes last() const { return shown_; }

  private:
    static constexpr int queriesPerFrame = 2 * maxLights; // two passes per light
    // Three frames in flight: a result is read two frames after its own at the latest.
    static constexpr int ringSize = 3;
    struct Slot
    {
        unsigned queries[queriesPerFrame] = {};
        LabPass passes[queriesPerFrame] = {};
        int used = 0;
        bool pending = false; // written, not read back yet
        long long frame = 0;
    };

    void collect(Slot& slot);
    void timePass(LabPass pass, bool begin);

    bool available_ = false;
    Slot ring_[ringSize];
    int current_ = 0;
    long long frames_ = 0;
    long long shownFrame_ = -1;
    PassTimes shown_;
    bool active_ = false;
};
