// The window's views' one table: each view's key steps the very field its --view name sets.
#include "lab/core/input.h"
#include "lab/core/options.h"
#include "lab/core/window_views.h"
#include "lab_control_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
WindowViews viewsNamed(const char* name)
{
    std::vector<std::string> words = {"umbrascope-lab", "--snapshot", "x.png", "--view", name};
    std::vector<char*> argv;
    for (std::string& w : words)
    {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    LabOptions o;
    std::string reason;
    EXPECT_TRUE(parseOptions(int(words.size()), argv.data(), o, reason)) << reason;
    return o.windowViews;
}

// Pressed k times from the start, a view's key gives what --view with its k-th setting's name
// gives, and prints that setting's word; once more past the last, the view is off again.
TEST(WindowViews, EachViewKeyStepsTheFieldItsViewNameSets)
{
    for (const WindowViewRow& row : windowViewTable)
    {
        SCOPED_TRACE(row.lineName);
        ASSERT_GT(settingCount(row), 0);
        LabScene scene = twoLights();
        LabControl control = makeLabControl(scene, 1.0f, true);
        for (int k = 0; k < settingCount(row); k++)
        {
            const ViewSetting& setting = row.settings[k];
            SCOPED_TRACE(setting.name);
            const KeyResult result = pressKey(control, scene, static_cast<unsigned char>(row.key));
            EXPECT_EQ(result.line, std::string(row.lineName) + " " + setting.word);
            EXPECT_TRUE(control.windowViews == viewsNamed(setting.name));
            EXPECT_FALSE(control.windowViews == WindowViews{});
        }
        EXPECT_EQ(pressKey(control, scene, static_cast<unsigned char>(row.key)).line,
                  std::string(row.lineName) + " off");
        EXPECT_TRUE(control.windowViews == WindowViews{});
    }
}

// The key table shows each view's key (in the help and the README) and names no view key
// the view table lacks.
TEST(WindowViews, EachViewKeyIsAViewRowOfTheKeyTable)
{
    std::string viewKeys;
    for (const KeyRow& row : keyTable())
    {
        if (row.action == KeyAction::view)
        {
            // Every key of the row steps the view of its first (h, ?: the help).
            viewKeys += row.chars;
            EXPECT_NE(windowViewForKey(row.chars[0]), nullptr) << "no view for " << row.keys;
        }
    }
    for (const WindowViewRow& row : windowViewTable)
    {
        EXPECT_NE(viewKeys.find(row.key), std::string::npos)
            << row.lineName << ": its key " << row.key << " is no view row of the key table";
    }
}

// The README's list of the window's views, written by hand, names every one.
TEST(WindowViews, TheReadmeNamesEveryViewName)
{
    std::ifstream file(UMBRA_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    ASSERT_FALSE(readme.empty());
    std::istringstream names(windowViewNames(","));
    for (std::string name; std::getline(names, name, ',');)
    {
        EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
    }
}
} // namespace
