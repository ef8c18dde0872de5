// The edge adjacency list: records, their order and wings, and the console lines.
#include "scene/scene.h"
#include "shadow/edge.h"

#include <gtest/gtest.h>

TEST(EdgeList, CubeHasTwelveEdges)
{
    EXPECT_EQ(buildEdgeList(cubeFaces[0], 6, 4).size(), 12u);
}
