// The lab's heads-up line along the bottom of the window, and the keys' help, drawn.
#pragma once

#include "lab/core/hud_text.h"
#include "lab/core/overlay_layout.h"

#include <string>
#include <vector>

// The width of a string of the font's bytes in the font of fontSize, as GLUT would draw it.
int bitmapTextWidth(const std::string& text, int fontSize);

// Draws the lines (fitHudText's) over a dark band across the bottom of a width x height window.
// Leaves window space (one unit a pixel) in the projection matrix and the identity in the
// modelview; every other state as renderLabFrame leaves it.
void drawHud(const std::vector<std::string>& lines, int width, int height);

// The keys' help as help lays it out (layoutOverlays), in a panel at its rectangle, the lines
// from the rectangle's top.
// Leaves the state as drawHud does.
void drawHelp(const HelpLayout& help, int width, int height);
