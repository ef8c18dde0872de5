// The stepper's list of passes laid out in a room of any size: scrolled round the current
// pass, cut to the width, never past an edge.
#include "lab/core/step_list.h"

#include <algorithm>
#include <cstdio>

namespace
{
// text as it is when it fits avail pixels; else its longest beginning of keep characters or
// more that fits with "..." after it, or without when even that does not fit (perhaps nothing):
// a row's mark and number go last.
std::string cutToWidth(const std::string& text, int avail, const TextWidth& measure,
                       std::size_t keep)
{
    if (measure(text) <= avail)
    {
        return text;
    }
    for (std::size_t k = text.size(); k-- > keep;)
    {
        const std::string cut = text.substr(0, k) + "...";
        if (measure(cut) <= avail)
        {
            return cut;
        }
    }
    std::size_t k = 0;
    while (k < text.size() && measure(text.substr(0, k + 1)) <= avail)
    {
        k++;
    }
    return text.substr(0, k);
}

std::string rowText(const StepListRow& row, int number, bool current, bool brief)
{
    return (current ? "> " : "  ") + std::to_string(number) + " " + (brief ? row.brief : row.name);
}

// The part of a row's text a cut takes last: its mark and number.
std::string rowHead(int number) { return "> " + std::to_string(number); }
} // namespace

std::string stepFigures(const StepListRow& row, bool brief)
{
    std::string text = row.fragments < 0 ? "-" : std::to_string(row.fragments);
    text += brief ? ", " : " frag, ";
    char ms[32] = "-";
    if (row.gpuMs >= 0.0)
    {
        std::snprintf(ms, sizeof ms, "%.2f", row.gpuMs);
    }
    return text + ms + (brief ? "" : " ms");
}

namespace
{
StepListLayout layOut(const std::vector<StepListRow>& rows, int current, int roomWidth,
                      int roomHeight, int lineHeight, const TextWidth& measure, bool brief)
{
    StepListLayout layout;
    const int n = int(rows.size());
    const int capacity = lineHeight > 0 ? (roomHeight - 2 * stepListMargin) / lineHeight : 0;
    if (n == 0 || capacity < 1 || roomWidth <= 2 * stepListMargin)
    {
        return layout;
    }

    // Which rows are shown, and what stands in for the ones that are not.
    const bool heading = capacity > n;
    const int shown = std::min(n, capacity);
    const int at = current >= 1 && current <= n ? current - 1 : 0;
    const int first = std::clamp(at - shown / 2, 0, n - shown);
    const bool above = first > 0 && shown >= 3;
    const bool below = first + shown < n && shown >= 3;

    // Rows first with their figures, so the figures' column is as wide as the widest shown.
    std::vector<int> numbers; // per line: the row's number, 0 for a line of no row
    if (heading)
    {
        layout.lines.push_back(
            {brief ? "passes: fragments, GPU ms" : "passes: fragments drawn, GPU time", "", false});
        numbers.push_back(0);
    }
    for (int k = first; k < first + shown; k++)
    {
        if ((k == first && above) || (k == first + shown - 1 && below))
        {
            const int hidden = k == first ? first + 1 : n - k;
            layout.lines.push_back(
                {"  ... " + std::to_string(hidden) + (k == first ? " above" : " below"), "",
                 false});
            numbers.push_back(0);
            continue;
        }
        const StepListRow& row = rows[std::size_t(k)];
        const bool isCurrent = k + 1 == current;
        layout.lines.push_back(
            {rowText(row, k + 1, isCurrent, brief), stepFigures(row, brief), isCurrent});
        numbers.push_back(k + 1);
    }

    const int inner = roomWidth - 2 * stepListMargin;
    int figuresWidth = 0;
    for (const StepListLine& line : layout.lines)
    {
        figuresWidth = std::max(figuresWidth, measure(line.figures));
    }
    // The figures go when beside them a row could not keep its number.
    bool figures = figuresWidth > 0;
    for (std::size_t k = 0; k < layout.lines.size() && figures; k++)
    {
        figures = numbers[k] == 0 ||
                  measure(rowHead(numbers[k]) + " ...") + stepListGap + figuresWidth <= inner;
    }
    const int textRoom = figures ? inner - stepListGap - figuresWidth : inner;

    int widest = 0;
    for (std::size_t k = 0; k < layout.lines.size(); k++)
    {
        StepListLine& line = layout.lines[k];
        if (!figures)
        {
            line.figures.clear();
        }
        const std::size_t keep = numbers[k] == 0 ? 0 : rowHead(numbers[k]).size();
        line.text = cutToWidth(line.text, textRoom, measure, keep);
        widest = std::max(widest, measure(line.text));
    }
    layout.width = 2 * stepListMargin + widest + (figures ? stepListGap + figuresWidth : 0);
    layout.height = 2 * stepListMargin + lineHeight * int(layout.lines.size());
    return layout;
}
} // namespace

StepListLayout layStepList(const std::vector<StepListRow>& rows, int current, int roomWidth,
                           int roomHeight, int lineHeight, const TextWidth& measure)
{
    const StepListLayout full =
        layOut(rows, current, roomWidth, roomHeight, lineHeight, measure, false);
    if (2 * full.width <= roomWidth)
    {
        return full;
    }
    return layOut(rows, current, roomWidth, roomHeight, lineHeight, measure, true);
}
