// The delta view's picture: where one pass of the frame changed the stencil counts, and which
// way. No GL: the frame reads the counts and draws the picture.
#pragma once

#include "lab/core/truth_compare.h"

#include <vector>

constexpr Rgb deltaUpColour = {255, 150, 0};   // the pass raised the count
constexpr Rgb deltaDownColour = {0, 150, 255}; // the pass lowered it
constexpr Rgb deltaSameColour = {48, 48, 48};  // a surface whose count the pass left
// No surface under the pixel: black, as in the count view.

// What a pass did to a count: after - before as the stencil's 8 bits wrap, from -128 to 127,
// so a wrapping pass that took 0 down to 255 reads -1.
int countChange(unsigned char before, unsigned char after);

// RGB, in the arrays' order (rows bottom first): each pixel coloured by the sign of
// countChange(before, after), black where mask (readLightMask's) sees no surface.
std::vector<unsigned char> deltaImage(const std::vector<unsigned char>& mask,
                                      const std::vector<unsigned char>& before,
                                      const std::vector<unsigned char>& after);
