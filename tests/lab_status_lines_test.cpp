// The lab's status lines: its numbers, the camera's line and the truth view's.
#include "lab/core/input.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
TEST(StatusLines, TwoDecimalsAndNeverMinusZero)
{
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.00"},          {-0.0, "0.00"},    {-0.004, "0.00"},  {-0.0049999, "0.00"},
        {0.004, "0.00"},        {-0.006, "-0.01"}, {2.5, "2.50"},     {-2.75, "-2.75"},
        {1234.5678, "1234.57"}, {1e-300, "0.00"},  {-1e-300, "0.00"},
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ(formatNumber(value), text) << value;
    }
    EXPECT_EQ(cameraLine({{-0.001f, 4.0f, 8.0f}, {0.0f, -0.0f, 1.5f}}),
              "camera eye (0.00, 4.00, 8.00) target (0.00, 0.00, 1.50)");
    EXPECT_EQ(truthLine(45379, 160000), "truth: 45379 pixels differ (28.36%)");
    EXPECT_EQ(truthLine(0, 1), "truth: 0 pixels differ (0.00%)");
}

// The first pixels that differ off the boundaries, at most five, column and row from the
// bottom left of an image 4 wide; none names nothing.
TEST(StatusLines, FirstDifferencesByColumnAndRowAtMostFive)
{
    EXPECT_EQ(firstDifferencesLine({0, 11}, 4), "first off the boundaries at (0, 0), (3, 2)");
    EXPECT_EQ(firstDifferencesLine({1, 5, 6, 9, 14, 15, 17}, 4),
              "first off the boundaries at (1, 0), (1, 1), (2, 1), (1, 2), (2, 3)");
    EXPECT_EQ(firstDifferencesLine({}, 4), "");
}

// The magnifier's k-th step: the k-th pixel, round again after the last; none without pixels.
TEST(StatusLines, TheMagnifierStepsThroughThePixelsAndRoundAgain)
{
    const std::vector<int> pixels = {1, 5, 14};
    const std::pair<int, int> steps[] = {{1, 1}, {2, 5}, {3, 14}, {4, 1}, {0, -1}};
    for (const auto& [k, want] : steps)
    {
        EXPECT_EQ(magnifiedPixel(pixels, k), want) << k;
    }
    EXPECT_EQ(magnifiedPixel({}, 1), -1);
    EXPECT_EQ(magnifierLine(pixels, 4, 3), "magnifier at (2, 3), 3 of 3 off the boundaries");
    EXPECT_EQ(magnifierLine(pixels, 4, 5), "magnifier at (1, 1), 2 of 3 off the boundaries");
    EXPECT_EQ(magnifierLine({}, 4, 1), "magnifier: no pixel differs off the boundaries");
}

// A count of exactly one takes the singular, in every line that counts pixels, polygons or
// lights.
TEST(StatusLines, OneInTheSingularEveryOtherCountInThePlural)
{
    const std::pair<long, const char*> counts[] = {
        {0, "0 pixels"}, {1, "1 pixel"}, {2, "2 pixels"}, {-1, "-1 pixels"}, {11, "11 pixels"}};
    for (const auto& [n, text] : counts)
    {
        EXPECT_EQ(countOf(n, "pixel", "pixels"), text) << n;
    }
    EXPECT_EQ(truthLine(1, 90000), "truth: 1 pixel differs (0.00%)");
    EXPECT_EQ(truthLine(2, 100), "truth: 2 pixels differ (2.00%)");
    EXPECT_EQ(startLine("cube", 6, true, Method::zfail, 1),
              "lab: cube, 6 polygons, closed, method zfail, 1 light");
    EXPECT_EQ(startLine("sheet.off", 1, false, Method::autoSelect, 2),
              "lab: sheet.off, 1 polygon, open, method auto, 2 lights");
}
} // namespace
