// Helpers shared by the snapshot tool and the render test: a window to draw real frames in,
// the read-back of a frame, and its PNG file (writePngRgb, from image/png.h).
#pragma once

#include "image/png.h"

#include <vector>

// The program's window (openWindow: 600 x 600, RGBA, double buffer, depth and stencil), opened
// with the command line (GLUT removes the arguments it knows). Returns once the server has
// shown the window, so every pixel of it belongs to the context.
void openFrameWindow(int& argc, char** argv);

// The back buffer's colour as tightly packed RGB bytes, bottom row first, as GL numbers rows.
// Call it after drawing and before any buffer swap.
std::vector<unsigned char> readBackRgb(int width, int height);
