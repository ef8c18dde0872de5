// The magnifier: a pixel of the frame and its neighbours drawn large in a corner, the pixel
// ringed there and in the frame.
#pragma once

#include "lab/core/overlay_layout.h"
#include "lab/core/truth_compare.h"
#include "lab/gl/render.h"

constexpr Rgb magnifierRingColour = {0, 255, 255}; // round the pixel, in the frame and enlarged
constexpr Rgb magnifierBorderColour = {20, 20, 24};

// Reads the cells x cells window pixels round pixel (an index of the scene's window, rows bottom
// first; those beyond the window black) from the current framebuffer, then draws them into the
// layout's rectangle, each zoom x zoom inside a dark border, the middle one ringed in
// magnifierRingColour, and rings the pixel itself in the frame. Does nothing for an empty
// rectangle or a pixel below 0. Expects the state renderLabFrame leaves and leaves it so, but
// for window space in the matrices.
void drawMagnifier(const MagnifierLayout& magnifier, const LabScene& scene, int pixel);
