// The stepper on the GL: each pass of the frame measured by queries, the counts read between
// passes for the delta view, and the list of passes drawn.
#pragma once

#include "lab/core/step_list.h"
#include "lab/gl/render.h"

#include <functional>
#include <vector>

// One whole frame of scene drawn as renderLabFrame draws it, each pass inside a
// GL_SAMPLES_PASSED query and, when timed, a GL_TIME_ELAPSED one (timed is ignored where the GL
// has no timer queries), their results waited for: one entry a pass, in framePasses' order.
// Stepping draws a frame per key, so the wait is no frame rate lost. Makes and deletes its own
// queries; leaves what renderLabFrame leaves.
std::vector<StepListRow> measureFramePasses(LabGl& gl, LabScene& scene, bool timed);

// The same for a frame another pipeline draws: draw draws the whole frame, telling marks of
// each pass as renderLabFrame does.
std::vector<StepListRow> measurePasses(const LabScene& scene, bool timed,
                                       const std::function<void(const FramePassHook&)>& draw);

// The stencil as it stands, rows bottom first, into counts (resized to the window).
void readStencil(const LabScene& scene, std::vector<unsigned char>& counts);

// The list's panel with its top left corner at (x, top) in window pixels: a dark translucent
// panel of layout's size, the current pass's line on a lighter band, each line's figures
// right-aligned, in the font of fontSize. Draws nothing for an empty layout. Leaves window space
// in the matrices and every other state as renderLabFrame leaves it.
void drawStepList(const StepListLayout& layout, int x, int top, int width, int height,
                  int fontSize);
