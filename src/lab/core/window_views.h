// The window's views: what its keys switch on and what --view names for a snapshot of its
// frame, one row each in windowViewTable, which --view, the keys' lines and the usage all read.
#pragma once

#include <string>
#include <type_traits>

enum class VolumeView
{
    off,
    lines,  // the sides as lines, hidden where the scene is in front
    filled, // the sides translucent
};

// Which of the window's views are on: the window's keys change it, --view sets it for a
// snapshot, and the frame draws what it says.
struct WindowViews
{
    VolumeView volumes = VolumeView::off;
    bool silhouettes = false; // the selected light's
    bool counts = false;      // the selected light's stencil counts as colours
    bool truth = false;       // where the selected light's stencil result differs from truth
    bool help = false;
    bool delta = false; // while stepping: where the stepped pass changed the counts
    bool tint = false;  // each light's shadow in its colour
    int fill = 0; // the selected light's volume fragments: 1 every one rasterised, 2 passing depth

    bool operator==(const WindowViews&) const = default;
};

// One setting of a view beyond off: the --view name that gives it, and the word its key's line
// ends with ("lines" in "volumes lines").
struct ViewSetting
{
    const char* name;
    const char* word;
};

// A view's setting as a number, 0 for off and k for its k-th setting: how a row reads and
// writes its field.
template <auto field> constexpr int viewSetting(const WindowViews& views)
{
    return int(views.*field);
}

template <auto field> constexpr void setViewSetting(WindowViews& views, int setting)
{
    using Field = std::remove_reference_t<decltype(views.*field)>;
    views.*field = static_cast<Field>(setting);
}

constexpr int maxViewSettings = 2;

// One window view: the key that steps it, the first word of that key's line, its settings
// after off in the order the key steps through them (then off again), and its field.
struct WindowViewRow
{
    char key;
    const char* lineName;
    ViewSetting settings[maxViewSettings]; // {nullptr, nullptr} past the last
    int (*get)(const WindowViews& views);
    void (*set)(WindowViews& views, int setting);
};

// A new view is a field of WindowViews and a row here, its key's row in the key table
// (input.cpp), and its drawing (views.h), called from the frame (frame.cpp).
inline constexpr WindowViewRow windowViewTable[] = {
    {'v',
     "volumes",
     {{"volumes-lines", "lines"}, {"volumes-filled", "filled"}},
     viewSetting<&WindowViews::volumes>,
     setViewSetting<&WindowViews::volumes>},
    {'s',
     "silhouettes",
     {{"silhouettes", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::silhouettes>,
     setViewSetting<&WindowViews::silhouettes>},
    {'c',
     "counts",
     {{"counts", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::counts>,
     setViewSetting<&WindowViews::counts>},
    {'g',
     "truth",
     {{"truth-overlay", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::truth>,
     setViewSetting<&WindowViews::truth>},
    {'d',
     "delta",
     {{"delta", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::delta>,
     setViewSetting<&WindowViews::delta>},
    {'i',
     "fill",
     {{"fill", "rasterised"}, {"fill-passing", "passing"}},
     viewSetting<&WindowViews::fill>,
     setViewSetting<&WindowViews::fill>},
    {'h',
     "help",
     {{"help", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::help>,
     setViewSetting<&WindowViews::help>},
    {';',
     "tint",
     {{"tint", "on"}, {nullptr, nullptr}},
     viewSetting<&WindowViews::tint>,
     setViewSetting<&WindowViews::tint>},
};

// The --view name of the window's frame alone, which every view is drawn over.
inline constexpr const char* windowFrameName = "window";

// How many settings row has beyond off.
int settingCount(const WindowViewRow& row);

// The row whose key is key, or null.
const WindowViewRow* windowViewForKey(char key);

// Turns on the setting --view calls name; false when no row has it.
bool setWindowView(WindowViews& views, const std::string& name);

// Steps row's view to its next setting, off after the last, and returns the key's line:
// "volumes lines", "silhouettes on", "counts off".
std::string stepWindowView(WindowViews& views, const WindowViewRow& row);

// windowFrameName, then every setting's --view name in the table's order, joined by between.
std::string windowViewNames(const char* between);
