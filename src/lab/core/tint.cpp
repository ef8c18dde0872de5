// Each light's shadow tinted in its colour, pixel by pixel, in integers.
#include "lab/core/tint.h"

#include "truth/truth.h"

// Averages, for each pixel, the colours of the lights whose masks mark it as shadow, then blends
// that mean into the frame's bytes; a pixel in no shadow keeps its copied value.
std::vector<unsigned char> tintShadows(const std::vector<unsigned char>& rgb,
                                       const std::vector<std::vector<unsigned char>>& masks,
                                       const std::vector<Rgb>& colours)
{
    std::vector<unsigned char> out = rgb;
    const std::size_t pixels = rgb.size() / 3;
    for (std::size_t p = 0; p < pixels; p++)
    {
        long sum[3] = {0, 0, 0};
        long n = 0;
        for (std::size_t i = 0; i < masks.size() && i < colours.size(); i++)
        {
            // The size test comes first because an empty mask has no element p to read.
            if (masks[i].size() == pixels && masks[i][p] == maskShadow)
            {
                sum[0] += colours[i].r;
                sum[1] += colours[i].g;
                sum[2] += colours[i].b;
                n++;
            }
        }
        if (n == 0)
        {
            continue;
        }
        // base (100 - t) / 100 + (sum / n) t / 100, over one denominator, rounded half up.
        const long denominator = 100 * n;
        for (int c = 0; c < 3; c++)
        {
            const long base = rgb[p * 3 + std::size_t(c)];
            // With base 200, two lights and sum 255: (200 * 50 * 2 + 255 * 50 + 100) / 200 = 164,
            // from 163.75.
            out[p * 3 + std::size_t(c)] = static_cast<unsigned char>(
                (base * (100 - tintPercent) * n + sum[c] * tintPercent + denominator / 2) /
                denominator);
        }
    }
    return out;
}
