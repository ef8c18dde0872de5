// The panes of a split frame: what each one draws (a counting method or a view), where it lies
// in the window or the snapshot, and the single run's options it stands for.
#pragma once

#include "lab/core/options.h"

#include <string>
#include <vector>

// What a pane varies of the command line's frame.
enum class PaneKind
{
    method, // choice counts every light; the view is the options' own
    view,   // one of View::truth, diff, count or mask, counted as the options say
};

// One pane: a method with the command line's view, or a view with the command line's method.
struct Pane
{
    PaneKind kind = PaneKind::method;
    MethodChoice choice;
    View view = View::shaded;
    std::string name; // its label: "zpass", "zfail+two-sided", "truth", in lower case
};

// At most this many panes side by side.
constexpr int maxPanes = 8;

// The panes the window splits into at w when --panes gave none.
constexpr const char* defaultPanes = "zpass,zfail,truth";

// Reads a comma-separated list of panes, each a method name with "+two-sided" or not, or truth,
// diff, count or mask, in any case. Returns false with a one-line reason for an empty list, an
// empty or unknown name, or more than maxPanes.
bool parsePanes(const std::string& text, std::vector<Pane>& panes, std::string& reason);

// The pane names parsePanes reads, for the usage and its error lines.
std::string paneNames();

// Where the panes lie: each width pixels wide, pane k from column k * width, all the height of
// the frame. A window whose width is no multiple of the count leaves its last columns empty.
struct PaneLayout
{
    int count = 0;
    int width = 0;
    int left(int pane) const { return pane * width; }
};

// count panes across a frame windowWidth wide (count >= 1).
PaneLayout layoutPanes(int windowWidth, int count);

// A window pixel as its pane sees it: the pane holding column x, or -1 past the last pane, and
// x within that pane; y is the same in every pane.
struct PanePixel
{
    int pane = -1;
    int x = 0;
    int y = 0;
};
PanePixel paneAt(const PaneLayout& layout, int x, int y);

// The single run a pane of the snapshot stands for: options at the pane's width, with the
// pane's method (two-sided as the pane says) or its view, and no panes.
LabOptions paneOptions(const LabOptions& options, const Pane& pane, int paneWidth);
