// A stand-in for the four GL entry points the shadow code calls: it draws nothing, but keeps
// a running sum of every value it receives so the compiler cannot drop the work that made them.
#pragma once

struct GlSink
{
    double sum;    // every coordinate and colour component received
    long vertices; // glVertex3fv calls
    long batches;  // glBegin calls
};

extern GlSink glSink;
