// The stepper's list of the frame's passes as lines of text that fit a given room: which lines,
// cut how, and how wide the panel is. No GL: stepper.h draws it.
#pragma once

#include "lab/core/hud_text.h"

#include <string>
#include <vector>

// One pass of the frame: its name (passName's) and what drawing it cost, negative where not
// known (the time in a snapshot, every figure before the pass was measured).
struct StepListRow
{
    std::string name;
    std::string brief;   // passBrief's, for a room too small for the names
    long fragments = -1; // fragments that passed the depth and stencil tests
    double gpuMs = -1.0;
};

// A line of the panel: its text on the left, its figures right-aligned at the panel's right
// edge (empty for none), and whether it is the current pass's.
struct StepListLine
{
    std::string text;
    std::string figures;
    bool current = false;

    bool operator==(const StepListLine&) const = default;
};

// The panel: its lines top first, and its size in pixels, margins included. No lines and a
// size of 0 when the room cannot hold one line.
struct StepListLayout
{
    std::vector<StepListLine> lines;
    int width = 0;
    int height = 0;
};

constexpr int stepListMargin = 4; // pixels round the text
constexpr int stepListGap = 12;   // pixels between a line's text and its figures

// "K name" for each row (K from 1, "> " before the current pass's, two spaces before the
// others'; the brief names instead when the names would take more than half the room's width),
// and its figures "F frag, T ms" ("-" for what is not known), under a heading when
// there is room, in a panel at most roomWidth x roomHeight pixels with lines lineHeight apart,
// measured by measure. Where the rows do not all fit, the lines shown are the ones round the
// current pass, with "... N above" and "... N below" in place of the first and last when the
// room holds three lines or more. A line too wide is cut with "..." (its figures dropped from
// every line first when even the number and "..." would not fit beside them). current is the
// pass's number, from 1; any other number marks no line. With the brief names go the brief
// figures and heading.
StepListLayout layStepList(const std::vector<StepListRow>& rows, int current, int roomWidth,
                           int roomHeight, int lineHeight, const TextWidth& measure);

// A row's figures as layStepList writes them: "12345 frag, 0.21 ms", "12345 frag, - ms", or
// brief, "12345, 0.21" and "12345, -".
std::string stepFigures(const StepListRow& row, bool brief);
