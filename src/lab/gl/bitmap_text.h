// Text in freeglut's Helvetica bitmap fonts (10, 12 and 18 pixels), drawn without glutInit: the
// heads-up line, the legend and the help draw the same in the window and in a snapshot with no
// X server.
#pragma once

// Draws text from the current raster position in the font of size pixels (10, 12 or 18; any
// other size takes the nearest above, or 18), the same glBitmap calls glutBitmapString makes:
// each character's glyph, the raster position moved on by its width; a newline goes back to the
// start of the line and one line down. The raster colour is taken when the position is set.
void drawBitmapText(const char* text, int size = 12);

// The width in pixels of the longest line of text in that font, as glutBitmapLength gives it.
int bitmapTextLength(const char* text, int size = 12);
