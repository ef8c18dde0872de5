// The stepper's list of passes laid out as text: which lines a room shows, how they are cut
// and scrolled, and that no room of any size is run past.
#include "lab/core/step_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Every character 6 pixels wide, lines 12 apart: widths are 6 times the characters.
const TextWidth sixEach = [](const std::string& s) { return 6 * int(s.size()); };
constexpr int lineHeight = 12;

// Seven passes, their figures of each kind: known, not measured, no time, a large count.
const std::vector<StepListRow> rows = {
    {"ambient", "amb", 1200, 0.25},           // "1200 frag, 0.25 ms"
    {"light 0: front", "L0 f", 30, -1.0},     // "30 frag, - ms"
    {"light 0: back", "L0 b", 0, 0.5},        // "0 frag, 0.50 ms"
    {"light 0: lit", "L0 lit", 999, 1.0},     // "999 frag, 1.00 ms"
    {"light 1: front", "L1 f", 123456, 12.5}, // "123456 frag, 12.50 ms", the widest: 126 px
    {"light 1: back", "L1 b", -1, -1.0},      // "- frag, - ms"
    {"light 1: lit", "L1 lit", 5, 0.004},     // "5 frag, 0.00 ms"
};
} // namespace

// Rooms of each kind: all of it under its heading; scrolled round the current pass with the
// brief names; too narrow for the figures; no pass marked; too small for any line.
TEST(StepList, EachRoomShowsTheLinesItHolds)
{
    struct Case
    {
        const char* what;
        int width, height, current;
        std::vector<StepListLine> lines;
        int panelWidth, panelHeight;
    };
    const std::string heading = "passes: fragments drawn, GPU time";
    const Case cases[] = {
        // The heading 198 px, the figures 126: 8 + 198 + 12 + 126 = 344, half of 700 or less.
        {"all of it",
         700,
         400,
         3,
         {{heading, "", false},
          {"  1 ambient", "1200 frag, 0.25 ms", false},
          {"  2 light 0: front", "30 frag, - ms", false},
          {"> 3 light 0: back", "0 frag, 0.50 ms", true},
          {"  4 light 0: lit", "999 frag, 1.00 ms", false},
          {"  5 light 1: front", "123456 frag, 12.50 ms", false},
          {"  6 light 1: back", "- frag, - ms", false},
          {"  7 light 1: lit", "5 frag, 0.00 ms", false}},
         344,
         8 + 8 * lineHeight},
        // Four lines round pass 6: the first four rows stand in one line; the names would take
        // 254 of 400 pixels, so the brief ones, and the brief figures (the widest 78 pixels).
        {"scrolled, brief",
         400,
         8 + 4 * lineHeight,
         6,
         {{"  ... 4 above", "", false},
          {"  5 L1 f", "123456, 12.50", false},
          {"> 6 L1 b", "-, -", true},
          {"  7 L1 lit", "5, 0.00", false}},
         8 + 78 + 12 + 78,
         8 + 4 * lineHeight},
        // 92 pixels inside: "> 1 ..." and the brief figures need 132, so the figures go; the
        // heading is cut to 15 characters.
        {"narrow",
         100,
         400,
         1,
         {{"passes: frag...", "", false},
          {"> 1 amb", "", true},
          {"  2 L0 f", "", false},
          {"  3 L0 b", "", false},
          {"  4 L0 lit", "", false},
          {"  5 L1 f", "", false},
          {"  6 L1 b", "", false},
          {"  7 L1 lit", "", false}},
         8 + 90,
         8 + 8 * lineHeight},
        // Two lines and no pass current: the first two, no heading, nothing marked.
        {"no pass current",
         600,
         8 + 2 * lineHeight + 11,
         0,
         {{"  1 ambient", "1200 frag, 0.25 ms", false},
          {"  2 light 0: front", "30 frag, - ms", false}},
         8 + 108 + 12 + 108,
         8 + 2 * lineHeight},
        {"no width", 8, 400, 1, {}, 0, 0},
        {"no height", 600, 8 + lineHeight - 1, 1, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const StepListLayout got =
            layStepList(rows, c.current, c.width, c.height, lineHeight, sixEach);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.width, c.panelWidth);
        EXPECT_EQ(got.height, c.panelHeight);
    }
}

// At every size from nothing to wide and tall, and every pass current: the panel stays inside
// the room, each line's text and figures inside the panel beside each other, the current pass
// shown and marked once, and as many rows shown as the room has lines for.
TEST(StepList, NoRoomIsRunPast)
{
    long laidOut = 0;
    for (int width = 0; width <= 760; width += 7)
    {
        for (int height = 0; height <= 130; height += 3)
        {
            for (int current = 0; current <= 8; current++)
            {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", pass " +
                             std::to_string(current));
                const StepListLayout got =
                    layStepList(rows, current, width, height, lineHeight, sixEach);
                const int capacity = (height - 2 * stepListMargin) / lineHeight;
                if (got.lines.empty())
                {
                    EXPECT_TRUE(capacity < 1 || width <= 2 * stepListMargin);
                    EXPECT_EQ(got.width, 0);
                    continue;
                }
                laidOut++;
                ASSERT_LE(got.width, width);
                ASSERT_LE(got.height, height);
                EXPECT_EQ(int(got.lines.size()), std::min(capacity, int(rows.size()) + 1));
                int marked = 0;
                for (const StepListLine& line : got.lines)
                {
                    const int figures =
                        line.figures.empty() ? 0 : stepListGap + sixEach(line.figures);
                    EXPECT_LE(2 * stepListMargin + sixEach(line.text) + figures, got.width)
                        << line.text;
                    marked += line.current;
                    // Cut or not, the current line begins with its mark and number.
                    if (line.current && sixEach(line.text) >= 18)
                    {
                        EXPECT_EQ(line.text.rfind("> " + std::to_string(current), 0), 0u)
                            << line.text;
                    }
                }
                EXPECT_EQ(marked, current >= 1 && current <= 7 ? 1 : 0);
            }
        }
    }
    EXPECT_GT(laidOut, 10000);
}
