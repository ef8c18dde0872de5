// The overlays' layout: inside the window and clear of each other at every size, and the
// legend and help in the forms the window's size allows.
#include "lab/core/overlay_layout.h"

#include "lab/core/fill_view.h"
#include "lab/core/hud_text.h"
#include "lab/core/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

// A two-light frame's passes as the stepper lists them, the fourth stepped to.
void addSteps(OverlayContent& content)
{
    const char* names[] = {"ambient",
                           "L0 volumes, depth-fail, back faces count up",
                           "L0 volumes, depth-fail, front faces count down",
                           "L0 lit where the count is 0",
                           "L1 volumes, depth-pass, front faces count up",
                           "L1 volumes, depth-pass, back faces count down",
                           "L1 lit where the count is 0"};
    long fragments = 1000;
    for (const char* name : names)
    {
        content.steps.push_back({name, std::string(name).substr(0, 6), fragments, 0.25});
        fragments = fragments * 7 + 13;
    }
    content.step = 4;
}

void addFill(OverlayContent& content)
{
    content.fill = fillLines(1, true,
                             {{"back faces, depth-fail, count up", 120345, 30211},
                              {"front faces, depth-fail, count down", 98012, 20877},
                              {"caps at the light's side", 5012, 4870}});
}

// Lines as long as the stories' are, wrapped wherever the window is narrower.
void addStory(OverlayContent& content)
{
    content.story = {"L0 at (212, 305): the floor at (0.41, 0.00, -1.73), seen through 3 faces",
                     "  1. back face of triangle 40211 at depth 0.8812; counted +1 (depth fail)",
                     "  2. front face of triangle 40377 at depth 0.9031; counted -1; shadowed",
                     "count 1: in shadow; truth: in shadow, stopped by triangle 40211; agree"};
}

using AddContent = void (*)(OverlayContent&);

// The overlays asked for together, as the window asks for them: name, what is added to the
// heads-up lines, then legend, help and magnifier where asked.
struct Combination
{
    const char* name;
    bool legend, help, magnifier;
    std::vector<AddContent> adds;
};

const Combination combinations[] = {
    {"everything", true, true, true, {addSteps, addFill, addStory}},
    {"stepping with counts and help", true, true, false, {addSteps}},
    {"fill with the legend", true, false, false, {addFill}},
    {"inspector while stepping", false, false, false, {addSteps, addStory}},
    {"inspector with help and magnifier", false, true, true, {addStory}},
};

OverlayContent contentOf(const Combination& c, int width)
{
    OverlayContent content = everything(width);
    content.legendLight = c.legend ? 1 : -1;
    if (!c.help)
    {
        content.help.clear();
    }
    content.magnifier = c.magnifier;
    for (AddContent add : c.adds)
    {
        add(content);
    }
    return content;
}

struct Size
{
    int width, height;
};
const Size sizes[] = {{120, 90},   {160, 120},  {200, 150},  {240, 320},  {320, 240},  {320, 320},
                      {480, 360},  {600, 600},  {640, 200},  {800, 600},  {1024, 768}, {1199, 900},
                      {1200, 900}, {200, 1800}, {1800, 200}, {1800, 1800}};

TEST(OverlayLayout, EveryOverlayInsideTheWindowAndClearOfTheOthersAtAnySize)
{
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

// With the stepper's list, the fill lines and the story among them, in each combination the
// window asks for: every rectangle inside and clear of every other, each one's lines inside it,
// and each asked for shown where the window is not small.
TEST(OverlayLayout, TheStepListFillLinesAndStoryKeepClearInEveryCombination)
{
    for (const Combination& c : combinations)
    {
        for (const Size& s : sizes)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(s.width) + "x" +
                         std::to_string(s.height));
            const OverlayContent content = contentOf(c, s.width);
            const OverlayLayout layout = layoutOverlays(s.width, s.height, content, halfSizeEach);
            const PixelRect rects[] = {
                layout.hud,        layout.legend.rect, layout.help.rect, layout.magnifier.rect,
                layout.steps.rect, layout.fill.rect,   layout.story.rect};
            const int n = int(std::size(rects));
            for (int a = 0; a < n; a++)
            {
                EXPECT_TRUE(insideWindow(rects[a], s.width, s.height)) << a;
                for (int b = a + 1; b < n; b++)
                {
                    EXPECT_FALSE(overlaps(rects[a], rects[b])) << a << " and " << b;
                }
            }

            const StepListPlace& steps = layout.steps;
            if (!steps.rect.empty())
            {
                EXPECT_EQ(steps.rect.width, steps.list.width);
                EXPECT_EQ(steps.rect.height, steps.list.height);
                const auto current = std::find_if(steps.list.lines.begin(), steps.list.lines.end(),
                                                  [](const StepListLine& l) { return l.current; });
                EXPECT_NE(current, steps.list.lines.end());
            }
            const FillLayout& fill = layout.fill;
            EXPECT_EQ(fill.rect.empty(), fill.lines.empty());
            if (!fill.rect.empty())
            {
                EXPECT_LE(fill.row * int(fill.lines.size() + 1) + 10, fill.rect.height);
            }
            for (const std::string& line : fill.lines)
            {
                EXPECT_LE(6 + halfSizeEach(line, fill.font) + 6, fill.rect.width) << line;
            }
            const StoryLayout& story = layout.story;
            EXPECT_EQ(story.rect.empty(), story.lines.empty());
            if (!story.rect.empty())
            {
                EXPECT_LE(story.lineHeight * int(story.lines.size()) + 4, story.rect.height);
            }
            for (const std::string& line : story.lines)
            {
                EXPECT_LE(4 + halfSizeEach(line, story.font), story.rect.width - 4) << line;
            }

            if (s.width >= 480 && s.height >= 360)
            {
                EXPECT_EQ(steps.rect.empty(), content.step == 0);
                EXPECT_EQ(fill.rect.empty(), content.fill.empty());
                EXPECT_EQ(story.rect.empty(), content.story.empty());
                EXPECT_EQ(layout.help.rect.empty(), content.help.empty());
            }
        }
    }
}

// Each asks for what it holds: at 800 x 600 all of the fill and the story show and the help
// gives up height to them; at 480 the story's long lines are wrapped, their rest indented; and
// the step list keeps the stepped pass.
TEST(OverlayLayout, TheColumnIsSharedSoEachShowsWhatMatters)
{
    OverlayContent content = contentOf(combinations[0], 800);
    const OverlayLayout layout = layoutOverlays(800, 600, content, halfSizeEach);
    EXPECT_EQ(layout.fill.lines, content.fill);
    EXPECT_EQ(layout.story.lines, content.story);
    const StoryLayout narrow =
        layoutOverlays(480, 600, contentOf(combinations[0], 480), halfSizeEach).story;
    ASSERT_GT(narrow.lines.size(), content.story.size());
    EXPECT_EQ(narrow.lines[0], content.story[0].substr(0, narrow.lines[0].size()));
    EXPECT_EQ(narrow.lines[1].substr(0, 6), "      ");
    // Top down: the step list, the fill lines, the help; the story on the band.
    EXPECT_GT(layout.steps.rect.y, layout.fill.rect.y + layout.fill.rect.height);
    EXPECT_GT(layout.fill.rect.y, layout.help.rect.y + layout.help.rect.height);
    EXPECT_GT(layout.help.rect.y, layout.story.rect.y + layout.story.rect.height);
    EXPECT_EQ(layout.story.rect.y, layout.hud.height + 1);
    EXPECT_LT(layout.help.rect.height,
              layoutOverlays(800, 600, everything(800), halfSizeEach).help.rect.height);

    // The stepped pass stays in a list too long for its room.
    content.step = 6;
    const OverlayLayout low = layoutOverlays(800, 300, content, halfSizeEach);
    ASSERT_FALSE(low.steps.rect.empty());
    ASSERT_LT(low.steps.list.lines.size(), content.steps.size());
    for (const StepListLine& line : low.steps.list.lines)
    {
        EXPECT_EQ(line.current, line.text.find("6 ") != std::string::npos) << line.text;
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
