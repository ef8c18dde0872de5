// A rectangle of window pixels, shared by the scissor of the cuts and the overlays' layout.
#pragma once

// x and y from the bottom left; a width or height of 0 is none.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};
