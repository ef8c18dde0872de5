// The lab's heads-up line along the bottom of the window, and the keys' help.
#pragma once

#include "lab/options.h"

#include <array>
#include <string>
#include <vector>

struct HudLight
{
    bool on = false;
    Counting countedWith; // what its last frame counted it with
    int silhouetteEdges = 0;
};

// What the heads-up line tells; a negative time is one not known yet.
struct HudFacts
{
    std::string mesh; // the file's name without its folders, or "cube"
    int polygons = 0;
    MethodChoice choice;
    std::vector<HudLight> lights;
    int selected = 0;
    double frameMs = -1.0;
    double countingMs = -1.0;
    double litMs = -1.0;
    bool truth = false; // the truth view is on
    bool truthAvailable = true;
    long truthOffBoundary = 0;
    long truthDiffer = 0;
};

// The heads-up text, top line first: the mesh and the method; each light's method (what auto
// picked) and silhouette edges; the selection, the truth view's counts and the frame's times.
std::array<std::string, 3> hudText(const HudFacts& facts);

// The band the heads-up text takes at the bottom of the window, in pixels.
constexpr int hudHeight = 46;

// Draws text over a dark band across the bottom hudHeight rows of a width x height window.
// Leaves window space (one unit a pixel) in the projection matrix and the identity in the
// modelview; every other state as renderLabFrame leaves it.
void drawHud(const std::array<std::string, 3>& text, int width, int height);

// The keys' help in a panel at the window's top left. Leaves the state as drawHud does.
void drawHelp(int width, int height);
