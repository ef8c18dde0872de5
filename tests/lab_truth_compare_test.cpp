// The stencil mask held against ray-cast truth, behind the truth view's count and overlay.
#include "lab/core/truth_compare.h"
#include "truth/truth.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A 4 x 3 image: the light reaches the left two columns, not the right two.
//   row 2:  L L S S
//   row 1:  L L S S
//   row 0:  L L S S
// Columns 1 and 2 border the shadow's edge; columns 0 and 3 are off the boundary.
TEST(CompareWithTruth, CountsEveryDisagreementAndThoseOffTheBoundariesApart)
{
    TruthImage truth;
    truth.width = 4;
    truth.height = 3;
    truth.surface.assign(12, surfaceFloor);
    truth.lit.clear();
    for (int row = 0; row < 3; row++)
    {
        truth.lit.insert(truth.lit.end(), {maskLit, maskLit, maskShadow, maskShadow});
    }
    std::vector<unsigned char> mask = truth.lit;
    mask[0] = maskShadow;  // (0, 0): off the boundary
    mask[2] = maskLit;     // (2, 0): on it
    mask[11] = maskUnseen; // (3, 2): off it

    const TruthComparison got = compareWithTruth(mask, truth);
    EXPECT_EQ(got.differ, 3);
    EXPECT_EQ(got.offBoundary, 2);
    EXPECT_EQ(got.offBoundary, disagreements(mask, truth, true));
    EXPECT_EQ(got.offBoundaryPixels, (std::vector<int>{0, 11}));
    ASSERT_EQ(got.overlay.size(), 48u);
    const auto rgba = [&](int p)
    { return std::vector<unsigned char>(&got.overlay[p * 4], &got.overlay[p * 4 + 4]); };
    EXPECT_EQ(rgba(0), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(rgba(2), (std::vector<unsigned char>{150, 0, 150, 255}));
    EXPECT_EQ(rgba(11), (std::vector<unsigned char>{255, 0, 255, 255}));
    EXPECT_EQ(rgba(1), (std::vector<unsigned char>{0, 0, 0, 0}));

    // A mask of the wrong size compares nothing.
    EXPECT_EQ(compareWithTruth(std::vector<unsigned char>(5), truth).differ, 0);
}
// A 300 x 200 image of shadowed discs on lit floor, sky along the top rows, against a mask that
// misses every 7th pixel: the counts and the overlay are the same on any number of threads
// (bands end inside the discs and on the sky's edge), and its off-boundary count is
// disagreements' own.
TEST(CompareWithTruth, TheSameOnAnyNumberOfThreads)
{
    TruthImage truth;
    truth.width = 300;
    truth.height = 200;
    for (int y = 0; y < truth.height; y++)
    {
        for (int x = 0; x < truth.width; x++)
        {
            const bool sky = y >= 190;
            const int dx = x % 50 - 25, dy = y % 40 - 20;
            truth.surface.push_back(sky ? surfaceNone : surfaceFloor);
            truth.lit.push_back(sky                           ? maskUnseen
                                : dx * dx + dy * dy < 15 * 15 ? maskShadow
                                                              : maskLit);
        }
    }
    std::vector<unsigned char> mask = truth.lit;
    for (std::size_t p = 0; p < mask.size(); p += 7)
    {
        mask[p] = mask[p] == maskLit ? maskShadow : maskLit;
    }
    const TruthComparison one = compareWithTruth(mask, truth, 1);
    EXPECT_EQ(one.differ, long((mask.size() + 6) / 7));
    EXPECT_EQ(one.offBoundary, disagreements(mask, truth, true));
    EXPECT_GT(one.differ, one.offBoundary); // the boundaries are reached
    for (int threads : {2, 3, 7, 64, 0})
    {
        SCOPED_TRACE(threads);
        const TruthComparison got = compareWithTruth(mask, truth, threads);
        EXPECT_EQ(got.differ, one.differ);
        EXPECT_EQ(got.offBoundary, one.offBoundary);
        EXPECT_EQ(got.overlay, one.overlay);
    }
}
} // namespace
