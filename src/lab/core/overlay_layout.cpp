// The overlays' rectangles worked out from the window's size and what they hold, apart from GL.
#include "lab/core/overlay_layout.h"

#include "lab/core/hud_text.h"

#include <algorithm>
#include <array>

const LegendEntry legendEntries[8] = {
    {0, true, "0: lit", "0 lit"},
    {1, true, "1", "1"},
    {2, true, "2", "2"},
    {3, true, "3", "3"},
    {4, true, "4", "4"},
    {5, true, "5 and more", "5+"},
    {200, true, "wrapped below 0", "<0"},
    {0, false, "no surface", "none"},
};

namespace
{
constexpr int entryCount = int(sizeof legendEntries / sizeof legendEntries[0]);

// The full legend's panel, as it always was: a title and eight rows of 14 pixels.
constexpr int fullLegendWidth = 132;
constexpr int fullLegendHeight = 134;

// Text is drawn 8 pixels into its column and keeps 8 clear on its right.
constexpr int helpMargin = 8;
// A help column narrower than this shows too little of a line to be read.
constexpr int narrowestHelpText = 48;

// text cut at the end, with "...", to at most room pixels; "" when not even "..." fits.
std::string cutToWidth(const std::string& text, int room, int size, const FontWidth& measure)
{
    if (measure(text, size) <= room)
    {
        return text;
    }
    std::string shown = text;
    while (!shown.empty() && measure(shown + "...", size) > room)
    {
        shown.pop_back();
    }
    return measure(shown + "...", size) <= room ? shown + "..." : "";
}

int legendHeightFor(int row, int rows) { return row * (rows + 1) + 8; }

LegendLayout layoutLegend(int width, int height, int above, int light, const FontWidth& measure)
{
    LegendLayout legend;
    const std::string name = "L" + std::to_string(light);
    const int room = height - above;
    // In full where it takes at most a tenth of the window and half its width.
    if (fullLegendHeight <= room && 2 * fullLegendWidth <= width &&
        10L * fullLegendWidth * fullLegendHeight <= long(width) * height)
    {
        legend.title = name + " stencil count";
        for (const LegendEntry& e : legendEntries)
        {
            legend.labels.push_back(e.label);
        }
        legend.column = fullLegendWidth - 6;
        legend.rect = {width - fullLegendWidth, height - fullLegendHeight, fullLegendWidth,
                       fullLegendHeight};
        return legend;
    }

    legend.font = 10;
    legend.row = 11;
    legend.swatch = 8;
    legend.title = name;
    int widest = 0;
    for (const LegendEntry& e : legendEntries)
    {
        legend.labels.push_back(e.shortLabel);
        widest = std::max(widest, measure(e.shortLabel, legend.font));
    }
    // A swatch, then its label, 6 pixels either side.
    legend.column = legend.swatch + 6 + widest + 6;
    legend.rowsPerColumn = std::min(entryCount, (room - 8) / legend.row - 1);
    if (legend.rowsPerColumn < 1)
    {
        return LegendLayout{};
    }
    const int columns = (entryCount + legend.rowsPerColumn - 1) / legend.rowsPerColumn;
    const int panelWidth =
        std::max(6 + columns * legend.column, 12 + measure(legend.title, legend.font));
    const int panelHeight = legendHeightFor(legend.row, legend.rowsPerColumn);
    // Half the width at most, so the help keeps the other half.
    if (2 * panelWidth > width || panelHeight > room)
    {
        return LegendLayout{};
    }
    legend.rect = {width - panelWidth, height - panelHeight, panelWidth, panelHeight};
    return legend;
}

HelpLayout layoutHelp(int height, int left, int right, int above,
                      const std::vector<std::string>& lines, int font, const FontWidth& measure)
{
    HelpLayout help;
    help.font = font;
    help.lineHeight = lineHeightOf(font);
    const int roomWidth = right - left;
    const int roomHeight = height - above;
    const int count = int(lines.size());
    help.perColumn = std::min(count, (roomHeight - 10) / help.lineHeight);
    if (help.perColumn < 1 || roomWidth < narrowestHelpText + 2 * helpMargin)
    {
        return HelpLayout{};
    }

    int columns = (count + help.perColumn - 1) / help.perColumn;
    int natural = 0;
    for (const std::string& line : lines)
    {
        natural = std::max(natural, measure(line, font));
    }
    std::vector<std::string> shown = lines;
    int textRoom = natural;
    // The columns side by side at their widest lines' width, or each cut to its share.
    int total = 0;
    for (int c = 0; c < columns; c++)
    {
        int widest = 0;
        for (int k = c * help.perColumn; k < std::min(count, (c + 1) * help.perColumn); k++)
        {
            widest = std::max(widest, measure(lines[std::size_t(k)], font));
        }
        total += widest + 2 * helpMargin;
    }
    if (total > roomWidth)
    {
        columns = std::max(1, std::min(columns, roomWidth / (narrowestHelpText + 2 * helpMargin)));
        textRoom = roomWidth / columns - 2 * helpMargin;
        const int fit = columns * help.perColumn;
        if (fit < count)
        {
            shown.resize(std::size_t(fit - 1));
            shown.push_back("+" + std::to_string(count - fit + 1) + " more keys");
        }
        for (std::string& line : shown)
        {
            line = cutToWidth(line, textRoom, font, measure);
        }
    }
    help.lines = shown;
    help.perColumn = std::min(help.perColumn, int(shown.size()));

    help.columnLeft = {left};
    const int used = (int(shown.size()) + help.perColumn - 1) / help.perColumn;
    for (int c = 0; c < used; c++)
    {
        int widest = 0;
        for (int k = c * help.perColumn; k < std::min(int(shown.size()), (c + 1) * help.perColumn);
             k++)
        {
            widest = std::max(widest, measure(shown[std::size_t(k)], font));
        }
        help.columnLeft.push_back(help.columnLeft.back() + widest + 2 * helpMargin);
    }
    const int panelHeight = help.perColumn * help.lineHeight + 10;
    help.rect = {left, height - panelHeight, help.columnLeft.back() - left, panelHeight};
    help.columnLeft.pop_back();
    return help;
}
// The magnifier in the corner at right, above, below the row below and the column right.
MagnifierLayout layoutMagnifier(int right, int below, int above)
{
    MagnifierLayout m;
    const int side =
        std::min({std::clamp(std::min(right, below) / 4, 64, 256), below - above, right / 3});
    m.cells = (side - 2) / m.zoom;
    m.cells -= m.cells % 2 == 0 ? 1 : 0;
    if (m.cells < 3)
    {
        return MagnifierLayout{};
    }
    const int drawn = m.cells * m.zoom + 2;
    m.rect = {right - drawn, above, drawn, drawn};
    return m;
}

// Each part's height in a column of room pixels with a pixel between parts: what it asks where
// that is at most its even share of what the smaller asks leave, else that share.
template <int N> std::array<int, N> shareOut(const int (&ask)[N], int room)
{
    std::array<int, N> share{};
    std::vector<int> order;
    for (int k = 0; k < N; k++)
    {
        if (ask[k] > 0)
        {
            order.push_back(k);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ask[a] < ask[b]; });
    int left = room - std::max(0, int(order.size()) - 1);
    for (std::size_t k = 0; k < order.size(); k++)
    {
        const int even = std::max(0, left / int(order.size() - k));
        share[std::size_t(order[k])] = std::min(ask[order[k]], even);
        left -= share[std::size_t(order[k])];
    }
    return share;
}

// The fill lines' panel at the top left under top, at most right wide and room high: wide
// enough for the ramp's nine swatches and its label, and for the lines up to the room.
FillLayout layoutFill(const std::vector<std::string>& lines, int right, int top, int room,
                      const FontWidth& measure)
{
    FillLayout fill;
    const int ramp = 9 * 12 + 60;
    const int rows = std::min(int(lines.size()), (room - 10) / fill.row - 1);
    if (rows < 1 || ramp + 12 > right)
    {
        return FillLayout{};
    }
    int widest = ramp;
    for (int k = 0; k < rows; k++)
    {
        fill.lines.push_back(cutToWidth(lines[std::size_t(k)], right - 12, fill.font, measure));
        widest = std::max(widest, measure(fill.lines.back(), fill.font));
    }
    const int panelHeight = fill.row * (rows + 1) + 10;
    fill.rect = {0, top - panelHeight, widest + 12, panelHeight};
    return fill;
}

// The story's lines wrapped to room pixels, as StoryLayout says.
std::vector<std::string> wrapStory(const std::vector<std::string>& story, int room, int font,
                                   const FontWidth& measure)
{
    const auto fits = [&](const std::string& t) { return measure(t, font) <= room; };
    std::vector<std::string> lines;
    for (std::string line : story)
    {
        while (!fits(line))
        {
            std::size_t cut = line.size();
            while (cut > 0 &&
                   (!fits(line.substr(0, cut)) || (line[cut - 1] != ';' && line[cut] != ' ')))
            {
                cut--;
            }
            if (cut <= 6)
            {
                while (!line.empty() && !fits(line))
                {
                    line.pop_back();
                }
                break;
            }
            lines.push_back(line.substr(0, cut));
            const std::size_t rest = line.find_first_not_of(' ', cut);
            line = "      " + (rest == std::string::npos ? "" : line.substr(rest));
        }
        lines.push_back(line);
    }
    return lines;
}
} // namespace

bool overlaps(const PixelRect& a, const PixelRect& b)
{
    return !a.empty() && !b.empty() && a.x < b.x + b.width && b.x < a.x + a.width &&
           a.y < b.y + b.height && b.y < a.y + a.height;
}

bool insideWindow(const PixelRect& r, int width, int height)
{
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

OverlayLayout layoutOverlays(int width, int height, const OverlayContent& content,
                             const FontWidth& measure)
{
    OverlayLayout layout;
    layout.hudFont = hudFontSize(width);
    // The lowest row the other overlays may take: one clear of the band.
    int above = 0;
    if (!content.hud.empty())
    {
        const int lineHeight = lineHeightOf(layout.hudFont);
        const int lines = std::clamp((height / 3 - 4) / lineHeight, 1, int(content.hud.size()));
        layout.hudLines.assign(content.hud.begin(), content.hud.begin() + lines);
        layout.hud = {0, 0, width, std::min(height, hudBandHeight(lines, layout.hudFont))};
        above = layout.hud.height + 1;
    }
    if (content.legendLight >= 0)
    {
        layout.legend = layoutLegend(width, height, above, content.legendLight, measure);
    }
    if (content.magnifier)
    {
        // Under the legend where it leaves room for 3 cells, else left of it.
        const PixelRect& legend = layout.legend.rect;
        layout.magnifier = layoutMagnifier(width, legend.empty() ? height : legend.y - 1, above);
        if (layout.magnifier.rect.empty() && !legend.empty())
        {
            layout.magnifier = layoutMagnifier(legend.x - 1, height, above);
        }
    }
    // The column left of the legend and the magnifier, above the band, for the rest.
    int right = layout.legend.rect.empty() ? width : layout.legend.rect.x - 1;
    if (!layout.magnifier.rect.empty())
    {
        right = std::min(right, layout.magnifier.rect.x - 1);
    }
    const int helpFont = hudFontSize(width);
    const int stepFont = layout.hudFont;
    const TextWidth stepMeasure = [&](const std::string& s) { return measure(s, stepFont); };
    const int room = height - above;
    const bool stepping = content.step > 0 && !content.steps.empty();
    const FillLayout fillFont;
    const StoryLayout storyFont;
    const std::vector<std::string> wrapped =
        content.story.empty() ? std::vector<std::string>{}
                              : wrapStory(content.story, right - 8, storyFont.font, measure);

    // What each asks for at most, in the column's order: the step list, the fill lines, the
    // help in one column, the story.
    enum
    {
        stepsAt,
        fillAt,
        helpAt,
        storyAt,
        parts
    };
    int ask[parts] = {};
    if (stepping)
    {
        ask[stepsAt] = layStepList(content.steps, content.step, right, room, lineHeightOf(stepFont),
                                   stepMeasure)
                           .height;
    }
    if (!content.fill.empty())
    {
        ask[fillAt] = fillFont.row * int(content.fill.size() + 1) + 10;
    }
    if (!content.help.empty())
    {
        ask[helpAt] = lineHeightOf(helpFont) * int(content.help.size()) + 10;
    }
    if (!wrapped.empty())
    {
        ask[storyAt] = storyFont.lineHeight * int(wrapped.size()) + 4;
    }
    const std::array<int, parts> share = shareOut(ask, room);

    int top = height;
    if (stepping && share[stepsAt] > 0)
    {
        layout.steps.font = stepFont;
        layout.steps.list = layStepList(content.steps, content.step, right, share[stepsAt],
                                        lineHeightOf(stepFont), stepMeasure);
        if (!layout.steps.list.lines.empty())
        {
            const StepListLayout& list = layout.steps.list;
            layout.steps.rect = {0, top - list.height, list.width, list.height};
            top -= list.height + 1;
        }
    }
    if (share[fillAt] > 0)
    {
        layout.fill = layoutFill(content.fill, right, top, share[fillAt], measure);
        if (!layout.fill.rect.empty())
        {
            top = layout.fill.rect.y - 1;
        }
    }
    if (share[helpAt] > 0)
    {
        layout.help =
            layoutHelp(top, 0, right, top - share[helpAt], content.help, helpFont, measure);
    }
    if (share[storyAt] > 0)
    {
        const int rows = std::min(int(wrapped.size()), (share[storyAt] - 4) / storyFont.lineHeight);
        if (rows > 0)
        {
            layout.story.lines.assign(wrapped.begin(), wrapped.begin() + rows);
            layout.story.rect = {0, above, right, rows * storyFont.lineHeight + 4};
        }
    }
    return layout;
}
