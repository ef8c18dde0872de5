// Where each light's marker goes in the window: its square where the light is in view, else an
// arrow at the window's edge pointing towards it, each with its label ("L0"); and the markers'
// sizes, which grow with the window. No GL: markers.h draws them.
#pragma once

#include "lab/core/scene_state.h"

#include <string>
#include <vector>

// The marker's sides in pixels at a window's size: 7, 11 and 15 (the light's colour, its dark
// edge, the selected light's ring) up to 1199 pixels on the shorter side, times 2 from 1200,
// times 3 from 1800, and so on.
struct MarkerSizes
{
    int scale = 1;
    int square = 7;
    int edge = 11;
    int ring = 15;
    int font = 10; // the label's bitmap font (10, 12 or 18)
};
MarkerSizes markerSizes(int width, int height);

struct LightMark
{
    int light = 0;
    // In view: the light's window position (x, y from the bottom left, in pixels); out of view:
    // the arrow's tip, on the window's edge.
    double x = 0.0;
    double y = 0.0;
    bool inView = false;
    // Out of view: the unit direction, in window pixels, from the window's middle towards the
    // light as the eye would turn to it; the arrow points along it.
    double dx = 0.0;
    double dy = 0.0;
    std::string label; // "L0"
    // The label's bottom left (labelWidth x the font's size), inside the window and clear of
    // the marker (right of it, or left where the window ends) or the arrow (behind its base).
    int labelX = 0;
    int labelY = 0;
};

// The marks of every light of the scene (on or off), in light order, for labels of labelWidth
// pixels (the width of "L0" in the sizes' font): a light in front of the eye whose projection
// lies inside the window is in view; any other gets an arrow whose tip lies sizes.ring pixels
// inside the window's edge where the line from the middle towards it meets it.
std::vector<LightMark> placeLightMarks(const LabScene& scene, const MarkerSizes& sizes,
                                       int labelWidth);
