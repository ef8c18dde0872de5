// The inspector's pixel marked in every pane, drawn on real Mesa (EGL, no X server) and read
// back: the same place in each pane, and nothing elsewhere.
#include "lab/core/panes.h"
#include "lab/gl/headless.h"
#include "lab/gl/panes.h"
#include "lab/gl/snapshot.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using Rgb = std::array<int, 3>;

Rgb at(const std::vector<unsigned char>& rgb, int width, int x, int y)
{
    const std::size_t p = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return {rgb[p], rgb[p + 1], rgb[p + 2]};
}

TEST(LabPaneMarks, ThePixelIsMarkedAtItsPlaceInEveryPaneAndNowhereElse)
{
    std::string reason;
    ASSERT_TRUE(openHeadlessContext(reason)) << reason;
    // 3 panes of 100 across 302 columns, the last two past the panes.
    const int width = 302;
    const int height = 60;
    ASSERT_TRUE(openOffscreenTarget(width, height));
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const PaneLayout layout = layoutPanes(width, 3);
    const PanePixel mark = paneAt(layout, 230, 20); // pane 2's column 30
    ASSERT_EQ(mark.pane, 2);
    drawPaneMarks(layout, width, height, mark);

    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());

    const Rgb white = {255, 255, 255};
    const Rgb black = {0, 0, 0};
    const Rgb clear = {0, 0, 255};
    for (int k = 0; k < 3; k++)
    {
        const int x = k * 100 + 30;
        SCOPED_TRACE("pane " + std::to_string(k));
        // The white cross through the pixel, outlined in black.
        EXPECT_EQ(at(rgb, width, x, 20), white);
        EXPECT_EQ(at(rgb, width, x + 4, 20), white);
        EXPECT_EQ(at(rgb, width, x, 16), white);
        EXPECT_EQ(at(rgb, width, x + 1, 21), black);
        EXPECT_EQ(at(rgb, width, x - 1, 19), black);
        // Away from the cross, the frame as it was.
        EXPECT_EQ(at(rgb, width, x + 10, 20), clear);
        EXPECT_EQ(at(rgb, width, x, 30), clear);
        EXPECT_EQ(at(rgb, width, x + 4, 24), clear);
    }
    int marked = 0;
    for (int y = 0; y < height; y++)
    {
        for (int x = 0; x < width; x++)
        {
            marked += at(rgb, width, x, y) != clear;
        }
    }
    // Three crosses alike: a third of the marked pixels each.
    EXPECT_EQ(marked % 3, 0);
    EXPECT_GT(marked, 3 * 20);
    EXPECT_LT(marked, 3 * 80);
}
} // namespace
