// The stencil mask held against ray-cast truth, and the overlay that shows where they differ,
// in the colours the views draw in. No GL: views.h draws the overlay.
#pragma once

#include "truth/truth.h"

#include <vector>

// The colours the views draw in, as they appear in the window (RGB, 0-255).
struct Rgb
{
    unsigned char r, g, b;
};
constexpr Rgb truthColour = {255, 0, 255};         // differs from truth, off the boundaries
constexpr Rgb truthBoundaryColour = {150, 0, 150}; // differs on a boundary

// Where a stencil mask and truth disagree, and an overlay that shows it: the window's pixels,
// rows bottom first, RGBA, transparent where they agree.
struct TruthComparison
{
    long differ = 0;      // every pixel where they disagree
    long offBoundary = 0; // those of them away from truth's boundaries (boundaryPixels)
    std::vector<unsigned char> overlay;
    // The offBoundary pixels themselves, as indices into the mask (row * width + column, rows
    // bottom first), in that order: what the lines name and the magnifier steps through.
    std::vector<int> offBoundaryPixels;
};

// mask holds readLightMask's encoding, one value per pixel of truth.
TruthComparison compareWithTruth(const std::vector<unsigned char>& mask, const TruthImage& truth);
