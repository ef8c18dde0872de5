// The one key table: its rows, the help panel and the README's tables made of it.
#include "lab/core/input.h"
#include "lab_control_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The one key table: every typed character in one row, each row's keys answered, and the help
// and the README made of it.
TEST(KeyTable, EachCharacterOneRowAndTheHelpAndTheReadmeMadeOfIt)
{
    std::set<char> seen;
    const std::vector<std::string> help = helpLines();
    for (const KeyRow& row : keyTable())
    {
        SCOPED_TRACE(row.keys);
        for (const char* c = row.chars; *c; c++)
        {
            EXPECT_TRUE(seen.insert(*c).second) << "in two rows: " << *c;
            LabScene scene = twoLights();
            LabControl control = makeLabControl(scene, 1.0f, true);
            const KeyResult result = pressKey(control, scene, static_cast<unsigned char>(*c));
            EXPECT_TRUE(result.quit || result.line.rfind("key ", 0) != 0) << *c;
        }
        if (*row.chars)
        {
            EXPECT_NE(std::string(row.help), "");
            EXPECT_NE(std::string(row.does), "");
        }
        if (*row.help)
        {
            EXPECT_NE(std::find(help.begin(), help.end(), row.help), help.end());
        }
    }

    std::ifstream file(UMBRA_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    const std::string readme = text.str();
    EXPECT_NE(readme.find(keysMarkdown()), std::string::npos)
        << "the README's key table is not keysMarkdown()'s:\n"
        << keysMarkdown();
    EXPECT_NE(readme.find(keyLinesMarkdown()), std::string::npos)
        << "the README's table of key lines is not keyLinesMarkdown()'s:\n"
        << keyLinesMarkdown();
}
} // namespace
