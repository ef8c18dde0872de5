// The lab's heads-up text: what it tells, its lines in full and in brief, fitted to a window's
// width and its font's sizes. No GL: hud.h draws it.
#pragma once

#include "lab/core/options.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

struct HudLight
{
    bool on = false;
    Counting countedWith; // what its last frame counted it with
    int silhouetteEdges = 0;
    VolumeReach reach = VolumeReach::infinite; // how far its last frame's volume reached
    ChoiceReason reason = ChoiceReason::asked; // why it was counted so (reasonForLight)
};

// What the heads-up line tells; a negative time is one not known yet.
struct HudFacts
{
    std::string mesh; // the file's name without its folders, or "cube"
    int polygons = 0;
    MethodChoice choice;
    VolumeReach volumes = VolumeReach::clamped; // the session's choice
    FarPlane far = FarPlane::infinite;          // shown only when it is clamp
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

// The heads-up text, top line first: the mesh, the method, the volumes' reach and, when it is
// not the infinite one, the far plane (", far clamp"); each light's
// method (what auto picked, and why where it picked depth-fail: reasonText), reach (in the full
// text) and silhouette edges; the selection, the
// truth view's counts and the frame's times.
std::array<std::string, 3> hudText(const HudFacts& facts);

// The same text in fewer words, for a window too narrow for hudText's.
std::array<std::string, 3> shortHudText(const HudFacts& facts);

// A file name as the bitmap font can show it: UTF-8 letters the font has (Latin-1) as its
// bytes, any other character as a backslash and u{XXXX}, and bytes that are no UTF-8 or control
// characters as a backslash and xNN. Plain ASCII stays as it is.
std::string fontText(const std::string& utf8);

// The width in pixels of a string of the font's bytes.
using TextWidth = std::function<int(const std::string&)>;

// The heads-up lines that fit a window width pixels wide, measured by width: hudText's when
// each of its lines fits, else shortHudText's, each line that is still too wide wrapped at its
// " | " separators, and a piece wider than the window cut to fit with "...".
std::vector<std::string> fitHudText(const HudFacts& facts, int width, const TextWidth& measure);

// The bitmap font for a window: 10 pixels below 480 wide, 12 up to 1199 (600 x 600 at start),
// 18 from 1200.
int hudFontSize(int width);

// The height of a line of text in the font of size pixels.
int lineHeightOf(int size);

// The band the heads-up text takes at the bottom of the window, in pixels: 46 for three lines
// in the 12-pixel font.
int hudBandHeight(int lines, int fontSize);
constexpr int hudHeight = 46;
