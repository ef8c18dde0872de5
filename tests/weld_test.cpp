// Welding: equal floats weld, repeated corners go, degenerate polygons are dropped and counted.
#include "meshio/weld.h"

#include <gtest/gtest.h>

TEST(Welding, EqualFloatsWeldAndRepeatedCornersGo)
{
    RawPolygons raw;
    // 0 and 4 are the same point (0 and -0), 1 and 5 the same; 3 is used by no kept polygon.
    raw.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}, {-0.0f, 0, -0.0f}, {1, 0, 0}};
    const std::vector<std::vector<int>> faces = {
        {4, 1, 2},    // a triangle over welded corners
        {0, 5, 2, 4}, // its last corner is its first: a triangle
        {0, 4, 5},    // 0 and 4 weld: 2 corners left, degenerate
        {3, 3, 3},    // one corner: degenerate
        {0, 1, 0, 1}, // a, b, a, b: no two in a row equal, but only two distinct: kept as is
    };
    for (const auto& f : faces)
    {
        raw.faceCorners.insert(raw.faceCorners.end(), f.begin(), f.end());
        raw.faceStarts.push_back(int(raw.faceCorners.size()));
    }
    const MeshLoad load = weldPolygons(raw);
    EXPECT_EQ(load.degenerateDropped, 2);
    EXPECT_EQ(load.mesh.positions.size(), 3u);
    EXPECT_EQ(load.mesh.faceStarts, (std::vector<int>{0, 3, 6, 10}));
    EXPECT_EQ(load.mesh.faceCorners, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 0, 1}));
}
