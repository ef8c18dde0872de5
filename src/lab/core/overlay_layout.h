// Where the window's overlays go: the heads-up band, the count legend, the keys' help, the
// magnifier, the stepper's list, the fill view's lines and the inspector's story, each fitted to
// the window and kept off the others at any size. No GL: hud.h, views.h, stepper.h and
// pixel_stories.h draw them.
#pragma once

#include "lab/core/pixel_rect.h"
#include "lab/core/step_list.h"

#include <functional>
#include <string>
#include <vector>

// True when a and b share a pixel.
bool overlaps(const PixelRect& a, const PixelRect& b);

// True when r lies wholly in a width x height window.
bool insideWindow(const PixelRect& r, int width, int height);

// The width in pixels of a string of the font's bytes in the bitmap font of size pixels.
using FontWidth = std::function<int(const std::string& text, int size)>;

// What is asked for: the heads-up lines (fitHudText's; none when it is off), the legend (the
// light it shows the counts of, -1 for none), the help's lines (none when it is off), the
// magnifier, the stepper's passes with the stepped one (from 1; 0 when not stepping), the fill
// view's lines (fillLines'; none when it is off) and the inspector's lines (storyLines' of each
// story; none when nothing is picked).
struct OverlayContent
{
    std::vector<std::string> hud;
    int legendLight = -1;
    std::vector<std::string> help;
    bool magnifier = false;
    std::vector<StepListRow> steps;
    int step = 0;
    std::vector<std::string> fill;
    std::vector<std::string> story;
};

// The count legend as laid out: its rows are its title, then one entry per count colour, each
// a swatch and a label, in columns of rowsPerColumn when the window is too low for one.
struct LegendLayout
{
    PixelRect rect; // empty when the window has no room for it
    int font = 12;
    int row = 14;    // pixels from one row's baseline to the next
    int swatch = 12; // the side of a colour's square
    int column = 0;  // pixels from one column's left to the next
    int rowsPerColumn = 8;
    std::string title;               // names the light: "L0 stencil count", "L0" when small
    std::vector<std::string> labels; // one per entry of legendEntries, long or short
};

// The help as laid out: its lines (cut with "..." to their column, and the last one saying how
// many keys are left out when they do not all fit: "+19 more keys"), column by column.
struct HelpLayout
{
    PixelRect rect; // empty when the help is off
    int font = 12;
    int lineHeight = 14;
    int perColumn = 0;
    std::vector<int> columnLeft; // each column's left edge, in window pixels
    std::vector<std::string> lines;
};

// The magnifier as laid out: cells x cells window pixels around the one it shows, each drawn
// zoom x zoom, inside a 1-pixel border; cells is odd, so one cell is the middle.
struct MagnifierLayout
{
    PixelRect rect; // empty when off or when the window has no room for 3 cells
    int cells = 0;
    int zoom = 8;
};

// The stepper's list as laid out: layStepList's panel for its room, its top left corner at the
// rectangle's, in the heads-up font.
struct StepListPlace
{
    PixelRect rect; // empty when not stepping or when the room holds no line
    int font = 12;
    StepListLayout list;
};

// The fill view's panel as laid out: its lines (the first that fit, each cut with "..." to the
// panel), row pixels apart from the top, then a row for the colour ramp.
struct FillLayout
{
    PixelRect rect; // empty when off or when the room holds no line and the ramp
    int font = 12;
    int row = 14;
    std::vector<std::string> lines;
};

// The inspector's story as laid out: its lines wrapped at their last "; " or space that fits
// the panel less 8 pixels (then cut), indented six spaces after the first, as many as fit.
struct StoryLayout
{
    PixelRect rect; // empty when nothing is picked or the room holds no line
    int font = 10;
    int lineHeight = 12;
    std::vector<std::string> lines;
};

struct OverlayLayout
{
    PixelRect hud; // the band along the bottom, empty when off
    int hudFont = 12;
    std::vector<std::string> hudLines; // those of content.hud that fit in the band
    LegendLayout legend;
    HelpLayout help;
    MagnifierLayout magnifier;
    StepListPlace steps;
    FillLayout fill;
    StoryLayout story;
};

// The legend's entries in the order it lists them, each with its long and short label.
struct LegendEntry
{
    unsigned char count;
    bool surface;
    const char* label;
    const char* shortLabel;
};
extern const LegendEntry legendEntries[8];

// The overlays of content in a width x height window: the heads-up band at the bottom (at most
// a third of the window's height; lines beyond are dropped), the legend at the top right (in
// full at most 132 x 134 where that is at most a tenth of the window, else in the small font
// and short labels, in as many columns as the room above the band takes; none when even that
// does not fit), the magnifier at the right above the band, under the legend or else left of it
// (a quarter of the shorter side, 64 to 256 pixels, at most a third of the width, less where
// the room is less), and left of the legend and the magnifier, above the band, the step list,
// the fill lines and the help from the top down and the story at the bottom. Those four share
// that column's height: each asking for less than its even share has what it asks, the rest
// is split evenly among the others (the help alone at the top left has the whole column, as
// ever). Every rectangle lies inside the window and none overlaps another, with at least a
// pixel between.
OverlayLayout layoutOverlays(int width, int height, const OverlayContent& content,
                             const FontWidth& measure);
