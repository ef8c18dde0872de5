// The fill view's colours and lines.
#include "lab/core/fill_view.h"

#include <cstddef>

// Fills the three bytes at rgb from a fixed ramp. The caller owns them and must give room for
// three.
void fillColour(unsigned char count, unsigned char rgb[3])
{
    static const unsigned char ramp[9][3] = {{40, 40, 40},  {30, 60, 210},   {30, 150, 220},
                                             {40, 200, 80}, {210, 220, 40},  {240, 150, 30},
                                             {230, 40, 30}, {240, 120, 200}, {255, 255, 255}};
    // Counts of 8 and more share the last entry, which keeps k inside the nine rows: a count of
    // 200 reads ramp[8], the same white as 8.
    const int k = count < 8 ? count : 8;
    rgb[0] = ramp[k][0];
    rgb[1] = ramp[k][1];
    rgb[2] = ramp[k][2];
}

std::vector<unsigned char> fillImage(const std::vector<unsigned char>& counts)
{
    std::vector<unsigned char> rgb(counts.size() * 3);
    for (std::size_t p = 0; p < counts.size(); p++)
    {
        // Pixel p owns bytes 3p to 3p + 2, so pixel 2 writes rgb[6] to rgb[8]; the buffer's three
        // bytes per count leave room for the last one.
        fillColour(counts[p], &rgb[p * 3]);
    }
    return rgb;
}

namespace
{
std::string totals(long rasterised, long passing)
{
    return std::to_string(rasterised) + " rasterised, " + std::to_string(passing) + " pass depth";
}
} // namespace

std::vector<std::string> fillLines(int light, bool rasterised, const std::vector<FillPass>& passes)
{
    std::vector<std::string> lines = {"fill, light " + std::to_string(light) + " (" +
                                      (rasterised ? "rasterised" : "passing the depth test") +
                                      " per pixel)"};
    // Summed in the same loop that writes the lines, so the closing line matches them; with no
    // passes it reads "all: 0 rasterised, 0 pass depth".
    long allRasterised = 0, allPassing = 0;
    for (const FillPass& pass : passes)
    {
        lines.push_back(pass.name + ": " + totals(pass.rasterised, pass.passing));
        allRasterised += pass.rasterised;
        allPassing += pass.passing;
    }
    lines.push_back("all: " + totals(allRasterised, allPassing));
    return lines;
}
