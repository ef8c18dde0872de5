// The lab's window against the screen's size, and the driver's start-up notice told apart: no
// GL, no GLUT (screen.h applies them).
#pragma once

// The size made to fit a screen of screenWidth x screenHeight: both sides scaled by the one
// factor that makes the larger of them fit, rounded down and at least 1, so the camera's view
// keeps its shape. A size that fits, or a screen of unknown size (0), stays as it is.
void fitToScreen(int& width, int& height, int screenWidth, int screenHeight);

// The line beginDriverNoticeFilter (screen.h) keeps away: Mesa's notice that the environment's
// vblank_mode overrides its default.
bool isDriverNotice(const char* line);
