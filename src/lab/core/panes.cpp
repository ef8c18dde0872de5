// The panes of a split frame: their names, their columns and the single runs they stand for.
#include "lab/core/panes.h"

#include "meshio/names.h"

#include <algorithm>

namespace
{
// The views a pane may be, by name.
const std::pair<const char*, View> paneViews[] = {
    {"truth", View::truth}, {"diff", View::diff}, {"count", View::count}, {"mask", View::mask}};

constexpr const char* twoSidedSuffix = "+two-sided";

// The length test comes first because the subtraction is unsigned: a text shorter than tail would
// wrap round to a huge offset.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() &&
           sameIgnoringCase(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// Tries the view names first, then reads the word as a method with or without the suffix. On
// failure pane may already be partly written, so the caller must drop it.
bool parsePane(const std::string& word, Pane& pane)
{
    for (const auto& [name, view] : paneViews)
    {
        if (sameIgnoringCase(word, name))
        {
            pane.kind = PaneKind::view;
            pane.view = view;
            pane.name = name;
            return true;
        }
    }
    std::string method = word;
    pane.kind = PaneKind::method;
    pane.choice.twoSided = endsWith(word, twoSidedSuffix);
    if (pane.choice.twoSided)
    {
        // Cuts the suffix off by length: "zfail+two-sided" has 15 characters, less 10 leaves
        // "zfail" for parseMethod.
        method.resize(word.size() - std::string(twoSidedSuffix).size());
    }
    if (!parseMethod(method, pane.choice.method))
    {
        return false;
    }
    // Built from the parsed method, not copied from word, so the case typed doesn't reach the
    // label.
    pane.name =
        std::string(methodName(pane.choice.method)) + (pane.choice.twoSided ? twoSidedSuffix : "");
    return true;
}
} // namespace

std::string paneNames()
{
    std::string names =
        methodNameList("", "", ", ", ", ") + ", each with " + twoSidedSuffix + " or not, or ";
    for (std::size_t k = 0; k < std::size(paneViews); k++)
    {
        names += std::string(k == 0                          ? ""
                             : k + 1 == std::size(paneViews) ? " or "
                                                             : ", ") +
                 paneViews[k].first;
    }
    return names;
}

bool parsePanes(const std::string& text, std::vector<Pane>& panes, std::string& reason)
{
    panes.clear();
    std::size_t begin = 0;
    // With <= an empty text, or the end after a trailing comma, still yields one empty word for
    // parsePane to judge; after the last word begin is size + 1 and the loop ends.
    while (begin <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string word = text.substr(begin, comma - begin);
        begin = comma + 1;
        Pane pane;
        if (!parsePane(word, pane))
        {
            reason =
                "--panes: unknown pane '" + printableName(word) + "' (one of " + paneNames() + ")";
            return false;
        }
        panes.push_back(pane);
    }
    // Checked after the whole list is read, so an unknown name is reported before the excess and
    // the message gives the full number.
    if (int(panes.size()) > maxPanes)
    {
        reason = "--panes: " + std::to_string(panes.size()) + " panes, at most " +
                 std::to_string(maxPanes);
        return false;
    }
    return true;
}

PaneLayout layoutPanes(int windowWidth, int count)
{
    PaneLayout layout;
    layout.count = count;
    // Rounds down: 1000 pixels for 3 panes gives 333 each, and column 999 belongs to none.
    layout.width = windowWidth / count;
    return layout;
}

PanePixel paneAt(const PaneLayout& layout, int x, int y)
{
    PanePixel pixel;
    pixel.y = y;
    // A window narrower than its count has panes of width 0, which must be caught before the
    // division below.
    if (x < 0 || layout.width < 1 || x >= layout.count * layout.width)
    {
        return pixel;
    }
    // With panes 333 wide, x = 700 falls in pane 2 at its column 34.
    pixel.pane = x / layout.width;
    pixel.x = x - pixel.pane * layout.width;
    return pixel;
}

LabOptions paneOptions(const LabOptions& options, const Pane& pane, int paneWidth)
{
    LabOptions single = options;
    single.panes.clear();
    single.width = paneWidth;
    if (pane.kind == PaneKind::method)
    {
        single.choice = pane.choice;
    }
    else
    {
        single.view = pane.view;
    }
    return single;
}
