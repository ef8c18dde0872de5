// The window's views read from their one table: by key, by --view name, and as a list.
#include "lab/core/window_views.h"

// Counts a row's settings up to the first null name; the lookups, stepping and name list below all
// take their bounds from it. The limit is tested first, so a full row is not read past its end.
int settingCount(const WindowViewRow& row)
{
    int count = 0;
    while (count < maxViewSettings && row.settings[count].name)
    {
        count++;
    }
    return count;
}

const WindowViewRow* windowViewForKey(char key)
{
    for (const WindowViewRow& row : windowViewTable)
    {
        if (row.key == key)
        {
            return &row;
        }
    }
    return nullptr;
}

bool setWindowView(WindowViews& views, const std::string& name)
{
    for (const WindowViewRow& row : windowViewTable)
    {
        for (int k = 0; k < settingCount(row); k++)
        {
            if (name == row.settings[k].name)
            {
                // Settings count from 1 because 0 means off; a name no row has, windowFrameName
                // included, leaves views untouched.
                row.set(views, k + 1);
                return true;
            }
        }
    }
    return false;
}

std::string stepWindowView(WindowViews& views, const WindowViewRow& row)
{
    // The extra one in the modulus is the off state: with two settings, 0, 1, 2 is followed by (2
    // + 1) % 3 = 0.
    const int next = (row.get(views) + 1) % (settingCount(row) + 1);
    row.set(views, next);
    return std::string(row.lineName) + " " + (next == 0 ? "off" : row.settings[next - 1].word);
}

std::string windowViewNames(const char* between)
{
    std::string names = windowFrameName;
    for (const WindowViewRow& row : windowViewTable)
    {
        for (int k = 0; k < settingCount(row); k++)
        {
            names += between;
            names += row.settings[k].name;
        }
    }
    return names;
}
