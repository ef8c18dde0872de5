// The fill view's arithmetic: the colour of a pixel's count of volume fragments, and the lines
// of each pass's totals. Draws nothing.
#pragma once

#include <string>
#include <vector>

// One of a light's volume passes as the fill view measured it: its name (passName's, without the
// light) and its fragments, every one rasterised and those of them that passed the depth test.
struct FillPass
{
    std::string name;
    long rasterised = 0;
    long passing = 0;
};

// The colour of a pixel where count volume fragments were drawn: 0 dark grey, then 1 to 7 from
// blue through green, yellow and red to pink, 8 and more white.
void fillColour(unsigned char count, unsigned char rgb[3]);

// The counts, one byte a pixel, as fillColour paints them: RGB, in the counts' order.
std::vector<unsigned char> fillImage(const std::vector<unsigned char>& counts);

// The view's lines: "fill, light N (rasterised|passing the depth test per pixel)", then per
// pass "NAME: R rasterised, P pass depth", then "all: R rasterised, P pass depth".
std::vector<std::string> fillLines(int light, bool rasterised, const std::vector<FillPass>& passes);
