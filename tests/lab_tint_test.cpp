// The tint view's picture: a pixel in one light's shadow halfway to its colour, in two lights'
// halfway to their mean, any other as it was.
#include "lab/core/tint.h"

#include "truth/truth.h"

#include <gtest/gtest.h>

namespace
{
// Four pixels of grey 100: lit by both, in light 0's shadow, in both shadows, no surface.
TEST(TintShadows, HalfwayToTheMeanOfTheLightsWhoseShadowThePixelIsIn)
{
    const std::vector<unsigned char> grey(12, 100);
    const std::vector<std::vector<unsigned char>> masks = {
        {maskLit, maskShadow, maskShadow, maskUnseen},
        {maskLit, maskLit, maskShadow, maskUnseen},
    };
    const std::vector<Rgb> colours = {{255, 80, 80}, {80, 110, 255}};
    // (100 + 255) / 2 = 177.5 rounds up; in both shadows, the means 167.5 and 95 give 133.75 and
    // 97.5, rounded to 134 and 98.
    const std::vector<unsigned char> want = {100, 100, 100, 178, 90,  90,
                                             134, 98,  134, 100, 100, 100};
    EXPECT_EQ(tintShadows(grey, masks, colours), want);

    // A light that is off (no mask) tints nothing.
    EXPECT_EQ(
        tintShadows(grey, {{}, masks[1]}, colours),
        (std::vector<unsigned char>{100, 100, 100, 100, 100, 100, 90, 105, 178, 100, 100, 100}));
}
} // namespace
