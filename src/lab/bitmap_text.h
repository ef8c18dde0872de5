// Text in freeglut's 12-point Helvetica bitmap font, drawn without glutInit: the heads-up line,
// the legend and the help draw the same in the window and in a snapshot with no X server.
#pragma once

// Draws text from the current raster position, the same glBitmap calls glutBitmapString makes:
// each character's glyph, the raster position moved on by its width; a newline goes back to
// the start of the line and one line down. The raster colour is taken when the position is set.
void drawBitmapText(const char* text);
