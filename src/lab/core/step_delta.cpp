// The delta view's picture from the counts before and after one pass.
#include "lab/core/step_delta.h"

int countChange(unsigned char before, unsigned char after)
{
    // Adding 256 keeps the remainder from being negative: 255 to 0 gives 1.
    const int d = (int(after) - int(before) + 256) % 256;
    // The upper half stands for decreases: 0 to 255 gives 255, read as -1, and 128 reads as -128.
    return d < 128 ? d : d - 256;
}

std::vector<unsigned char> deltaImage(const std::vector<unsigned char>& mask,
                                      const std::vector<unsigned char>& before,
                                      const std::vector<unsigned char>& after)
{
    // Starts black, so pixels skipped below need no write; mask and before must be at least as
    // long as after.
    std::vector<unsigned char> rgb(after.size() * 3, 0);
    for (std::size_t p = 0; p < after.size(); p++)
    {
        if (mask[p] == maskUnseen)
        {
            continue;
        }
        const int change = countChange(before[p], after[p]);
        const Rgb c = change > 0 ? deltaUpColour : change < 0 ? deltaDownColour : deltaSameColour;
        rgb[p * 3 + 0] = c.r;
        rgb[p * 3 + 1] = c.g;
        rgb[p * 3 + 2] = c.b;
    }
    return rgb;
}
