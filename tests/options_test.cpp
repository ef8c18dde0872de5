// The lab's command line as parseOptions reads it, and the usage made of its option table.
#include "lab/core/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Parses the words after the program's name.
bool parse(std::vector<std::string> words, LabOptions& options, std::string& reason)
{
    std::vector<char*> argv = {const_cast<char*>("umbrascope-lab")};
    for (std::string& w : words)
    {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    return parseOptions(int(argv.size()) - 1, argv.data(), options, reason);
}
} // namespace

TEST(LabOptions, LightCoordinatesTakeOneSignAtMost)
{
    struct Case
    {
        const char* x;
        bool ok;
        float want;      // when ok
        const char* why; // when not: the whole reason
    };
    const Case cases[] = {
        {"-1", true, -1.0f, ""},
        {"+1", true, 1.0f, ""},
        {"1", true, 1.0f, ""},
        {"1e-3", true, 1e-3f, ""},
        {"-.5", true, -0.5f, ""},
        {"+.5", true, 0.5f, ""},
        {"+-1", false, 0.0f, "--light needs 3 numbers: '+-1' is not a finite number"},
        {"-+1", false, 0.0f, "--light needs 3 numbers: '-+1' is not a finite number"},
        {"++1", false, 0.0f, "--light needs 3 numbers: '++1' is not a finite number"},
        {"+", false, 0.0f, "--light needs 3 numbers: '+' is not a finite number"},
        {"+inf", false, 0.0f, "--light needs 3 numbers: '+inf' is not a finite number"},
        // Taken for an option, so the value is missing.
        {"--1", false, 0.0f, "--light needs 3 numbers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        LabOptions o;
        std::string reason;
        EXPECT_EQ(parse({"--light", c.x, "6", "2"}, o, reason), c.ok);
        if (c.ok)
        {
            ASSERT_EQ(o.lights.size(), 1u);
            EXPECT_EQ(o.lights[0].x, c.want);
            EXPECT_EQ(reason, "");
        }
        else
        {
            EXPECT_EQ(reason, c.why);
        }
    }
}
