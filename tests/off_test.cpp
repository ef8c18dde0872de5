// The OFF reader: comments anywhere, and every fault named with its line.
#include "meshio/readers.h"

#include <gtest/gtest.h>

// An accepted text comes first, then a table of refused ones, each broken in one place so that the
// reason can be tied to that fault and its line.
TEST(Off, CommentsAnywhereAndEveryFaultNamed)
{
    // Comments between the counts, the positions and inside the polygon list, a colour after
    // a polygon's indices: 2 polygons, exactly.
    RawPolygons raw;
    std::string reason;
    ASSERT_TRUE(parseOff("# head\nOFF\n# counts\n4 2 0\n0 0 0\n1 0 0\n\n0 1 0\n0 0 1\n"
                         "3 0 1 2 # first\n# between\n3 0 1 3 0.5 0.5 0.5\n",
                         raw, reason))
        << reason;
    EXPECT_EQ(raw.positions.size(), 4u);
    // Running offsets into the corner list, one entry more than there are polygons: 0, 0 + 3 = 3,
    // 3 + 3 = 6. Had the three colour values been taken for corners, the last would be 9.
    EXPECT_EQ(raw.faceStarts, (std::vector<int>{0, 3, 6}));

    const std::string tetra = "0 0 0\n1 0 0\n0 1 0\n0 0 1\n";
    const std::pair<std::string, const char*> bad[] = {
        {"", "no OFF header"},
        {"PLY\n", "no OFF header"},
        {"OFF\n", "truncated: no counts"},
        {"OFF\n4 x 0\n", "malformed counts"},
        {"OFF\n-1 1 0\n", "malformed counts"},
        {"OFF\n4 1 0\n0 0 0\n", "truncated: 1 of 4 positions"},
        {"OFF\n4 1 0\n0 0\n" + tetra, "malformed position at line 3"},
        {"OFF\n4 1 0\n0 0 nan\n1 0 0\n0 1 0\n0 0 1\n", "coordinate not finite at line 3"},
        {"OFF\n4 1 0\n0 0 1e39\n1 0 0\n0 1 0\n0 0 1\n", "not finite as a float at line 3"},
        {"OFF\n4 2 0\n" + tetra + "3 0 1 2\n", "truncated: 1 of 2 polygons"},
        {"OFF\n4 1 0\n" + tetra + "3 0 1 4\n", "index out of range at line 7"},
        {"OFF\n4 1 0\n" + tetra + "3 0 -1 2\n", "index out of range at line 7"},
        {"OFF\n4 1 0\n" + tetra + "4 0 1 2\n", "malformed polygon at line 7"},
    };
    for (const auto& [text, want] : bad)
    {
        RawPolygons r;
        std::string why;
        EXPECT_FALSE(parseOff(text, r, why)) << text;
        // A substring is enough, so the reason may say more around it.
        EXPECT_NE(why.find(want), std::string::npos) << text << ": " << why;
    }
}
