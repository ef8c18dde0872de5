// The stencil mask held against ray-cast truth, and the overlay that shows where they differ:
// no GL call.
#include "lab/core/truth_compare.h"

TruthComparison compareWithTruth(const std::vector<unsigned char>& mask, const TruthImage& truth)
{
    TruthComparison result;
    const std::size_t pixels = truth.lit.size();
    if (mask.size() != pixels)
    {
        return result;
    }
    const std::vector<unsigned char> boundary = boundaryPixels(truth);
    result.overlay.assign(pixels * 4, 0);
    for (std::size_t p = 0; p < pixels; p++)
    {
        if (mask[p] == truth.lit[p])
        {
            continue;
        }
        result.differ++;
        const Rgb& c = boundary[p] ? truthBoundaryColour : truthColour;
        result.offBoundary += !boundary[p];
        if (!boundary[p])
        {
            result.offBoundaryPixels.push_back(int(p));
        }
        unsigned char* out = &result.overlay[p * 4];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = 255;
    }
    return result;
}
