// The window's size against the screen's, and the driver's notice told apart: no GL, no GLUT.
#include "lab/core/screen_fit.h"

#include <algorithm>
#include <cstring>

void fitToScreen(int& width, int& height, int screenWidth, int screenHeight)
{
    if (screenWidth <= 0 || screenHeight <= 0 || (width <= screenWidth && height <= screenHeight))
    {
        return;
    }
    // In integers: w * sw / W for the side that limits, so the fitting side is exactly the
    // screen's.
    const bool byWidth = long(width) * screenHeight >= long(height) * screenWidth;
    if (byWidth)
    {
        height = std::max(1, int(long(height) * screenWidth / width));
        width = screenWidth;
    }
    else
    {
        width = std::max(1, int(long(width) * screenHeight / height));
        height = screenHeight;
    }
}

bool isDriverNotice(const char* line)
{
    static const char notice[] = "ATTENTION: default value of option vblank_mode overridden";
    return std::strncmp(line, notice, sizeof notice - 1) == 0;
}
