// Methods and views side by side: the snapshot of several panes, each drawn as a single run
// draws it, and the window split into labelled panes.
#pragma once

#include "lab/core/input.h"
#include "lab/core/panes.h"
#include "lab/core/source.h"
#include "lab/gl/frame.h"

#include <vector>

// The snapshot of options.panes side by side, written to options.snapshotFile: pane k is, byte
// for byte, what a single run draws with paneOptions at the scene's width over the panes' count
// (a grey view's byte in each of red, green and blue), each drawn in a GL context of its own
// made current in turn, so no pane's frame starts from another's state. start is the scene as
// made from options, before any frame. Leaves the last pane's context current. Returns the exit
// status: 0 written, 1 when a pane could not be drawn or the file not written (a line on
// standard error).
int writePaneSnapshot(const LabScene& start, const LabOptions& options, const LabSource& source);

// What the window keeps for its panes, in the window's context: one framebuffer object of a
// pane's size, reused by each pane in turn, and each pane's scene and frame views.
struct WindowPanes
{
    unsigned framebuffer = 0, colour = 0, depthStencil = 0;
    int width = 0, height = 0; // the framebuffer's size
    std::vector<LabScene> scenes;
    std::vector<FrameViews> views;
};

// Frees what panes holds (its framebuffer object and each pane's frame views) in the window's
// context, which must be current; panes is then as new.
void releaseWindowPanes(WindowPanes& panes);

// The window's frame split into control.panes side by side (layoutPanes of the window's width):
// each pane the window's frame of shown (drawn by shown's pipeline) with its method, or with its
// view (count: the counts, diff: the truth overlay, truth and mask: the selected light's ray-cast
// and stencil results in grey), without the heads-up line; then each pane's label along its top,
// the help over the whole window when it is on, and mark, when given, in every pane
// (drawPaneMarks). Draws into the window's back buffer, leaving it bound as GL_FRAMEBUFFER, and
// what drawLabFrame leaves.
void drawWindowPanes(WindowPanes& panes, LabScene& shown, const LabControl& control,
                     const LabSource& source, const PanePixel* mark);

// The pixel mark stands for marked in each of layout's panes: a small cross in white outlined
// in black at (left of the pane + mark.x, mark.y), in window pixels over the whole window of
// height. Leaves GL_MODELVIEW current with loadWindowSpace's matrices.
void drawPaneMarks(const PaneLayout& layout, int windowWidth, int height, const PanePixel& mark);
