// The overlays' layout: inside the window and clear of each other at every size, and the
// legend and help in the forms the window's size allows.
#include "lab/core/overlay_layout.h"

#include "lab/core/hud_text.h"
#include "lab/core/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Half the font's size a character: close to Helvetica's average width.
int halfSizeEach(const std::string& s, int size) { return size * int(s.size()) / 2; }

HudFacts bunnyFacts()
{
    HudFacts f;
    f.mesh = "bunny00.off";
    f.polygons = 75408;
    f.choice.method = Method::autoSelect;
    f.lights = {{true, {Depth::fail, false}, 2993}, {true, {Depth::pass, false}, 2682}};
    f.frameMs = 94.7;
    f.countingMs = 19.66;
    f.litMs = 15.43;
    f.truth = true;
    f.truthOffBoundary = 8488;
    f.truthDiffer = 9120;
    return f;
}

// Everything on: the heads-up lines as fitted to the width, the legend and the help.
OverlayContent everything(int width)
{
    OverlayContent content;
    const int font = hudFontSize(width);
    content.hud = fitHudText(bunnyFacts(), width,
                             [font](const std::string& s) { return halfSizeEach(s, font); });
    content.legendLight = 1;
    content.help = helpLines();
    content.magnifier = true;
    return content;
}

TEST(OverlayLayout, EveryOverlayInsideTheWindowAndClearOfTheOthersAtAnySize)
{
    struct Size
    {
        int width, height;
    };
    const Size sizes[] = {{120, 90},   {160, 120},  {200, 150},  {240, 320},
                          {320, 240},  {320, 320},  {480, 360},  {600, 600},
                          {640, 200},  {800, 600},  {1024, 768}, {1199, 900},
                          {1200, 900}, {200, 1800}, {1800, 200}, {1800, 1800}};
    for (const Size& s : sizes)
    {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const OverlayLayout layout =
            layoutOverlays(s.width, s.height, everything(s.width), halfSizeEach);
        const PixelRect rects[] = {layout.hud, layout.legend.rect, layout.help.rect,
                                   layout.magnifier.rect};
        for (int a = 0; a < 4; a++)
        {
            EXPECT_TRUE(insideWindow(rects[a], s.width, s.height)) << a;
            for (int b = a + 1; b < 4; b++)
            {
                EXPECT_FALSE(overlaps(rects[a], rects[b])) << a << " and " << b;
            }
        }
        EXPECT_FALSE(layout.hud.empty());
        EXPECT_LE(layout.hud.height, s.height / 3);
        EXPECT_FALSE(layout.help.rect.empty());
        if (s.width >= 200 && s.height >= 150)
        {
            EXPECT_FALSE(layout.legend.rect.empty());
            EXPECT_FALSE(layout.magnifier.rect.empty());
        }
        // An odd number of cells, so one is the middle, each cell zoom pixels inside the border.
        const MagnifierLayout& m = layout.magnifier;
        if (!m.rect.empty())
        {
            EXPECT_EQ(m.cells % 2, 1);
            EXPECT_EQ(m.rect.width, m.cells * m.zoom + 2);
            EXPECT_EQ(m.rect.height, m.rect.width);
        }

        // Each help line within the panel, left of the next column.
        const HelpLayout& help = layout.help;
        ASSERT_GT(help.perColumn, 0);
        for (std::size_t k = 0; k < help.lines.size(); k++)
        {
            const std::size_t column = k / std::size_t(help.perColumn);
            ASSERT_LT(column, help.columnLeft.size());
            const int right = column + 1 < help.columnLeft.size() ? help.columnLeft[column + 1]
                                                                  : help.rect.x + help.rect.width;
            EXPECT_LE(help.columnLeft[column] + 8 + halfSizeEach(help.lines[k], help.font), right)
                << help.lines[k];
        }
        // Each legend row within the legend.
        const LegendLayout& legend = layout.legend;
        if (!legend.rect.empty())
        {
            const int rows = legend.rowsPerColumn;
            const int columns = (8 + rows - 1) / rows;
            EXPECT_LE(6 + columns * legend.column, legend.rect.width);
            EXPECT_LE(legend.row * (rows + 1) + 8, legend.rect.height);
            EXPECT_LE(6 + halfSizeEach(legend.title, legend.font), legend.rect.width);
            for (const std::string& label : legend.labels)
            {
                EXPECT_LE(legend.swatch + 6 + halfSizeEach(label, legend.font) + 6, legend.column)
                    << label;
            }
        }
    }
}

// The window the README draws at: a small legend, the help cut to the window's width; in a
// smaller one, the keys left out counted.
TEST(OverlayLayout, ASmallWindowGetsTheShortLegendAndAHelpItsOwnWidth)
{
    const OverlayLayout small = layoutOverlays(320, 240, everything(320), halfSizeEach);
    EXPECT_EQ(small.legend.title, "L1");
    EXPECT_EQ(small.legend.labels[5], "5+");
    const PixelRect& legend = small.legend.rect;
    EXPECT_LE(10L * legend.width * legend.height, 320L * 240);
    EXPECT_LE(small.help.rect.x + small.help.rect.width, legend.x);
    // At 200 x 150 the keys do not all fit: the last line counts those left out.
    const HelpLayout tiny = layoutOverlays(200, 150, everything(200), halfSizeEach).help;
    const std::size_t keys = helpLines().size();
    ASSERT_LT(tiny.lines.size(), keys);
    EXPECT_EQ(tiny.lines.back(), "+" + std::to_string(keys - tiny.lines.size() + 1) + " more keys");
    EXPECT_EQ(tiny.lines[0].substr(0, 5), "keys ");

    // At the start size, the full legend in its old place, titled for its light.
    const OverlayLayout start = layoutOverlays(600, 600, everything(600), halfSizeEach);
    EXPECT_EQ(start.legend.rect, (PixelRect{468, 466, 132, 134}));
    EXPECT_EQ(start.legend.title, "L1 stencil count");
    EXPECT_EQ(start.help.lines, helpLines());
    EXPECT_EQ(start.hudLines, everything(600).hud);
}

// With nothing on, nothing is laid out; the help alone takes the whole width.
TEST(OverlayLayout, OnlyWhatIsAskedFor)
{
    const OverlayLayout none = layoutOverlays(600, 600, OverlayContent{}, halfSizeEach);
    EXPECT_TRUE(none.hud.empty());
    EXPECT_TRUE(none.legend.rect.empty());
    EXPECT_TRUE(none.help.rect.empty());

    OverlayContent helpOnly;
    helpOnly.help = {"keys", std::string(300, 'x')};
    const OverlayLayout alone = layoutOverlays(400, 300, helpOnly, halfSizeEach);
    EXPECT_EQ(alone.help.rect.x, 0);
    EXPECT_LE(alone.help.rect.width, 400);
    EXPECT_GT(alone.help.rect.width, 390);
    EXPECT_EQ(alone.help.lines[1].substr(alone.help.lines[1].size() - 3), "...");
}
} // namespace
